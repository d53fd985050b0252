// The mirror, full-screen stream and picture-in-picture submenus of a display's entry.
#pragma once

#include <memory>

#include "platform/widgets/menu_item.h"

namespace orvane {

class Display;

// "Mirror Display" (or "Mirror Dummy"), "Stream Display" (or "Stream Dummy")
// and "Picture in Picture" with their submenus, or nothing. Not built yet:
// each answers nothing.
std::shared_ptr<platform::MenuItem> makeMirrorSubmenu(const std::shared_ptr<Display>& display);
std::shared_ptr<platform::MenuItem> makeStreamSubmenu(const std::shared_ptr<Display>& display);
std::shared_ptr<platform::MenuItem> makePipSubmenu(const std::shared_ptr<Display>& display);

}  // namespace orvane
