// graphics/'s internals, which graphics/ shares with the widget kit alone: a
// function, and a class with a const member and a member of an lvalue.
namespace platform::graphics_detail {
int fixtureServerFrame() { return 3; }

class FixtureServer {
 public:
  int frame() const;
  int frames() &;
};

int FixtureServer::frame() const { return 6; }
int FixtureServer::frames() & { return 7; }
}  // namespace platform::graphics_detail
