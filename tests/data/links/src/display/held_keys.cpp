// Deliberately wrong: the system calls a const member of a class of the
// simulation, declared by hand.
namespace platform::sim {
class FixtureKeyboard {
 public:
  int held() const;
};
}  // namespace platform::sim

namespace orvane {
int fixtureHeldKeys(const platform::sim::FixtureKeyboard& keyboard) { return keyboard.held(); }
}  // namespace orvane
