// Deliberately wrong: the widget kit calls the window server's internals,
// which graphics/ shares with no facility, through a declaration of its own.
namespace platform::detail {
int fixtureServerFrame();
}  // namespace platform::detail

namespace platform {
int fixtureWidgetFrame() { return detail::fixtureServerFrame(); }
}  // namespace platform
