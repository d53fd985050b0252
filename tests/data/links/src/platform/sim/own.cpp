// sim's own names: the top room defines what the table does not place.
namespace platform::sim {
int fixturePicture() { return 9; }
}  // namespace platform::sim
