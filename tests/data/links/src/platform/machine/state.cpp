// Deliberately wrong: machine/ keeps no internals, yet declares some.
namespace platform::machine_detail {
int fixtureKeptState() { return 9; }
}  // namespace platform::machine_detail
