// Deliberately wrong: base/ uses a symbol of display/ above it.
namespace orvane {

void showFixtureDisplay();

void fixtureBaseCall() { showFixtureDisplay(); }

}  // namespace orvane
