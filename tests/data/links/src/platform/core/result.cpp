// Deliberately wrong: core/ defines a name in a namespace spelled as internals
// that no room of cmake/floors.cmake lists, so no check keeps it to core/.
namespace platform::result_detail {
int fixtureReadReason() { return 8; }
}  // namespace platform::result_detail
