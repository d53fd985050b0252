// A namespace (GUI) spread over two folders is no class split.
namespace orvane::GUI {
void fixtureSymbol() {}
}  // namespace orvane::GUI
