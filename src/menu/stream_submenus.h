// The mirror, full-screen stream and picture-in-picture submenus of a display's entry.
#pragma once

#include <memory>

#include "platform/widgets/menu_item.h"

namespace orvane {

class Display;

// "Mirror Display" (or "Mirror Dummy"), "Stream Display" (or "Stream Dummy")
// and "Picture in Picture" with their submenus, or nothing (the display
// then has no such item): mirroring and streaming need another display,
// picture in picture a second display unless "showPipWithSingleDisplay" is
// set, and a mirror target keeps only a stream or window it still has. Every
// item carries the display's tag number, with a value or a second display in
// the value field where it needs one; the sliders of the submenus are not
// listed in menuSliders.
std::shared_ptr<platform::MenuItem> makeMirrorSubmenu(const std::shared_ptr<Display>& display);
std::shared_ptr<platform::MenuItem> makeStreamSubmenu(const std::shared_ptr<Display>& display);
std::shared_ptr<platform::MenuItem> makePipSubmenu(const std::shared_ptr<Display>& display);

}  // namespace orvane
