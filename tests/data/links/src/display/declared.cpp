// Deliberately wrong: display/ calls a function of settings/ above it through
// a declaration of its own instead of a header, which the include check cannot
// see; only the objects show it.
namespace orvane {

int fixturePaneWidth();

int fixtureDisplayWidth() { return fixturePaneWidth(); }

}  // namespace orvane
