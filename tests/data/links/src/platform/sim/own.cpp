// sim's own names: the top room defines what the table does not place. It
// reads the internals of any room: nothing wrong.
namespace platform::detail {
int registerFixtureHook();
int fixtureServerFrame();
}  // namespace platform::detail

namespace platform::sim {
int fixturePicture() { return 9 + detail::registerFixtureHook() + detail::fixtureServerFrame(); }
}  // namespace platform::sim
