// core/'s inspection side, defined where the table of inspection sides says.
namespace platform::sim {
int fixtureSeed() { return 7; }
}  // namespace platform::sim
