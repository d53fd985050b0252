// The controls of the key window as the person names them: by identifier,
// else by title, else by a label of their grid row or of the stack view that
// holds them (as a strip's image button with its title under it; not the
// parts of another control, such as a recorder's clear button), else by the
// action they send, else by the name of a button's image. Controls that would
// do the same thing (the same identifier, action and tag, like a section's
// disclosure triangle and its title) count once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/widgets/control.h"
#include "platform/widgets/window.h"

namespace orvane::console {

// The one control of `window` of the kind asked for that `name` names; null
// when none does, refused (listing them) when several do.
platform::Result<std::shared_ptr<platform::Control>> findInWindow(
    const platform::Window& window, const std::string& name, const std::function<bool(const platform::Control&)>& isKind);

// The buttons of a window's title bar by the names the console gives them
// (`press close`, and `windows` lists them).
struct TitleBarButton {
  const char* name;
  platform::WindowButton which;
};
inline constexpr TitleBarButton kTitleBarButtons[] = {
    {"close", platform::WindowButton::close},
    {"minimise", platform::WindowButton::miniaturize},
    {"zoom", platform::WindowButton::zoom},
};

// The title-bar button the console names `name` ("close", "minimise", "zoom"), if any.
const TitleBarButton* titleBarButtonNamed(const std::string& name);

// The open window `windows` lists under that number, else the one with that
// title; null when none does, refused (listing their numbers) when several
// share the title.
platform::Result<std::shared_ptr<platform::Window>> openWindowNamed(const std::string& numberOrTitle);

// The window a person's mouse finds in front: the visible window with a
// title bar at the highest level, of those the one brought forward last;
// null when no window with a title bar is on screen.
std::shared_ptr<platform::Window> frontTitledWindow();

// The rows a window shows, as `settings` prints a pane: the settings
// window's pane on show, or any other window's content.
std::vector<std::string> windowRows(const platform::Window& window);

// What changed between two row dumps of one window, a line each: first its
// banner ("banner shown: LINE", "banner hidden: LINE", or "banner changed:
// LINE" for one that shows something else now), then its rows: "row added:
// LINE", "row removed: LINE", or "row changed: LINE" for a row that kept its
// label and place but shows something else. Rows are compared without their
// numbers (a row added above moves every row below it down); hidden rows
// count as absent.
std::vector<std::string> rowChanges(const std::vector<std::string>& before, const std::vector<std::string>& after);

}  // namespace orvane::console
