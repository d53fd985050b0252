// Deliberately wrong: the system calls a const member and a member of an
// lvalue of a class of the window server's internals, declared by hand.
namespace platform::graphics_detail {
class FixtureServer {
 public:
  int frame() const;
  int frames() &;
};
}  // namespace platform::graphics_detail

namespace orvane {
int fixtureServerState(platform::graphics_detail::FixtureServer& server) { return server.frame() + server.frames(); }
}  // namespace orvane
