// graphics/'s internals, which no facility but graphics/ uses.
namespace platform::detail {
int fixtureServerFrame() { return 3; }
}  // namespace platform::detail
