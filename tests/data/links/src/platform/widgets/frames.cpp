// The widget kit calls the window server's internals, which graphics/ shares
// with it, through a declaration of its own: nothing wrong.
namespace platform::graphics_detail {
int fixtureServerFrame();
}  // namespace platform::graphics_detail

namespace platform {
int fixtureWidgetFrame() { return graphics_detail::fixtureServerFrame(); }
}  // namespace platform
