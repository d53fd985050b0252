// core/'s internals: what core shares with every room of the platform.
namespace platform::detail {
int registerFixtureHook() { return 2; }
}  // namespace platform::detail
