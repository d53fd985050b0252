// sim's own names: the top room defines what the table does not place. It
// reads the internals of any room: nothing wrong.
namespace platform::core_detail {
int registerFixtureHook();
}  // namespace platform::core_detail

namespace platform::iokit_detail {
int fixtureRegistryNode();
}  // namespace platform::iokit_detail

namespace platform::sim {
int fixturePicture() { return 9 + core_detail::registerFixtureHook() + iokit_detail::fixtureRegistryNode(); }
}  // namespace platform::sim
