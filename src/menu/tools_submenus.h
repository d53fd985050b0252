// The submenus of the tools section: creating a virtual display from a
// preset, managing all virtual displays at once, and the system's colours
// (night shift, true tone, dark mode).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/menu_item.h"

namespace orvane {

class Display;

// "Create New Dummy": every preset shown in the menu, with the displays whose
// picture has its shape, "Custom Aspect Ratio", and one "Create and Associate
// to " item for every real display. Always built.
std::shared_ptr<platform::MenuItem> makeCreateDummySubmenu();
// "Manage Dummies": the actions on all virtual displays that their connection
// and association state allow; nothing when no virtual display exists.
std::shared_ptr<platform::MenuItem> makeManageDummiesSubmenu();
// "System Colors": the night-shift slider (appended to menuSliders()), the
// switches of night shift, true tone, the HDR switch-off and dark mode, and at
// most one warning; nothing when the Mac has no night shift.
std::shared_ptr<platform::MenuItem> makeSystemColorsSubmenu();

// A width-to-height ratio times 100, rounded half away from zero in single
// precision; none when it is not a finite number (a zero height).
std::optional<std::int64_t> aspectRatioKey(std::int64_t width, std::int64_t height);
// The title of a preset of that shape: its description followed, when some of
// `displays` (the app's own virtual displays left out) has the shape upright
// or turned a quarter (a square shape only upright), by " - Matches ", the
// last one's shown name, " and More" for several, and ", Some Rotated" or
// " Rotated" when turned ones are among them.
std::string presetTitle(const std::string& description, std::int64_t aspectWidth, std::int64_t aspectHeight,
                        const std::vector<std::shared_ptr<Display>>& displays);

}  // namespace orvane
