// Deliberately wrong: an object of a folder that is none of the floors.
namespace orvane {
void looseFixture() {}
}  // namespace orvane
