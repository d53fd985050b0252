/*
 * Makes one display the main display by moving every online display by that display's origin, all
 * in one permanent configuration.
 */
#include "app/stand_in/main_display.h"

#include <cmath>

#include "display/display.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/displays.h"

namespace orvane {

void setMainDisplay(const Display& display) {
  // The target's origin, rounded to whole points, is subtracted from every display; with the
  // target at (1920, 0), a display at (0, 0) goes to (-1920, 0) and the target itself to (0, 0).
  const platform::Rect target = platform::displayBounds(display.identifier);
  const auto dx = static_cast<std::int32_t>(std::lround(target.origin.x));
  const auto dy = static_cast<std::int32_t>(std::lround(target.origin.y));
  platform::ConfigurationRef config;
  platform::beginConfiguration(config);
  for (auto id : platform::onlineDisplayList(32).displays) {
    const platform::Rect bounds = platform::displayBounds(id);
    platform::configureDisplayOrigin(config, id, static_cast<std::int32_t>(std::lround(bounds.origin.x)) - dx,
                                     static_cast<std::int32_t>(std::lround(bounds.origin.y)) - dy);
  }
  // Every origin change is committed at once, so the arrangement only changes here.
  platform::completeConfiguration(config, platform::ConfigureOption::permanently);
}

}  // namespace orvane
