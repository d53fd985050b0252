// Deliberately wrong: a name of the simulation defined in a file of core/
// where the table of inspection sides places no side.
namespace platform::sim {
int fixtureMisplacedSide() { return 8; }
}  // namespace platform::sim
