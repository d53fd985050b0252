// iokit/'s internals, which iokit/ shares with no facility.
namespace platform::iokit_detail {
int fixtureRegistryNode() { return 10; }
}  // namespace platform::iokit_detail
