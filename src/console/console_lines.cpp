#include "console/console_lines.h"

#include "console/console_text.h"
#include "controls/controller.h"
#include "display/display.h"

namespace orvane::console {

std::vector<std::string> deviceLines(const Device& device) {
  std::vector<std::string> lines;
  std::string line = "device " + std::to_string(device.tagNumber);
  if (auto* display = dynamic_cast<const Display*>(&device)) {
    line += " Display " + quotedText(display->displayedName()) + " id=" + std::to_string(display->identifier) +
            " prefsId=" + device.prefsId();
    if (display->isMemento) line += " memento";
    if (!display->isOnline) line += " offline";
  } else {
    // The only other kind of device is a virtual display the app made.
    line += " Dummy " + quotedText(device.displayedName()) + " id=" + std::to_string(device.serial) +
            " prefsId=" + device.prefsId();
  }
  lines.push_back(line);
  // One line per control, in the order of the controls.
  for (const auto& [control, controller] : device.controller) {
    if (!controller) continue;
    std::string value = "-";
    if (auto v = controller->getValue(control)) {
      if (auto* b = std::get_if<bool>(&*v))
        value = *b ? "on" : "off";
      else
        value = fixed3(std::get<float>(*v));
    }
    lines.push_back("  control " + std::string(rawValue(control)) + " " + std::string(controller->className()) +
                    " value=" + value);
  }
  return lines;
}

}  // namespace orvane::console
