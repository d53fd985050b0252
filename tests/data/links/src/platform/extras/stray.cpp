// Deliberately wrong: an object of a folder of src/platform/ that is none of the rooms.
namespace platform {
void strayFixture() {}
}  // namespace platform
