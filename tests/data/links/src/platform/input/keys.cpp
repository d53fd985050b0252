// input/'s inspection side, defined where the table of inspection sides says:
// a function, and a class with a const member.
namespace platform::sim {
int fixtureKeyNames() { return 4; }

class FixtureKeyboard {
 public:
  int held() const;
};

int FixtureKeyboard::held() const { return 5; }
}  // namespace platform::sim

// A free operator of input/'s inspection side.
namespace platform::sim {
struct FixtureChord {
  int keys;
};
bool operator==(const FixtureChord& chord, int keys) { return chord.keys == keys; }
}  // namespace platform::sim
