// core/'s internals: what core shares with every room of the platform.
namespace platform::core_detail {
int registerFixtureHook() { return 2; }
}  // namespace platform::core_detail
