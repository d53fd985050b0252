// input/'s inspection side, defined where the table of inspection sides says.
namespace platform::sim {
int fixtureKeyNames() { return 4; }
}  // namespace platform::sim
