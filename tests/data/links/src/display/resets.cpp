// Deliberately wrong: the system calls core's internals, and a family nested
// in the system room's (the owners of files), through declarations of its
// own, which no include shows.
namespace platform::core_detail {
int registerFixtureHook();
}  // namespace platform::core_detail

namespace platform::system_detail::file_owners {
int setFixtureOwner();
}  // namespace platform::system_detail::file_owners

namespace orvane {
int fixtureDisplayReset() { return platform::core_detail::registerFixtureHook(); }
int fixtureDisplayOwner() { return platform::system_detail::file_owners::setFixtureOwner(); }
}  // namespace orvane
