// A pane of the settings window.
namespace orvane {
int fixturePaneWidth() { return 480; }
}  // namespace orvane
