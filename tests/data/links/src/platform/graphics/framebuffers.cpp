// Deliberately wrong: the window server calls the registry's internals, which
// iokit/ shares with no facility, through a declaration of its own.
namespace platform::iokit_detail {
int fixtureRegistryNode();
}  // namespace platform::iokit_detail

namespace platform {
int fixtureFramebuffers() { return iokit_detail::fixtureRegistryNode(); }
}  // namespace platform
