// graphics/'s internals: a free operator of a class of them, and a class
// whose table of virtual functions and type information graphics/ defines.
namespace platform::graphics_detail {
struct FixturePoint {
  int x;
};
bool operator==(const FixturePoint& point, int x) { return point.x == x; }

class FixtureLayer {
 public:
  virtual ~FixtureLayer();
  virtual int depth() const;
};
FixtureLayer::~FixtureLayer() = default;
int FixtureLayer::depth() const { return 2; }
}  // namespace platform::graphics_detail
