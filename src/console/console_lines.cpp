#include "console/console_lines.h"

#include "console/console_text.h"
#include "controls/combined.h"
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
    std::string line = "  control " + std::string(rawValue(control)) + " " + std::string(controller->className()) +
                       " value=" + value;
    // Combined brightness: what its two halves have now.
    if (auto* combined = dynamic_cast<const Combined*>(controller.get())) {
      auto half = [](const std::shared_ptr<Controller>& sub, Control c) {
        auto v = sub ? sub->floatValue(c) : std::nullopt;
        return v ? fixed3(*v) : std::string("-");
      };
      line += " software=" + half(combined->softwareSubController, Control::softwareBrightness) +
              " hardware=" + half(combined->hardwareSubController, Control::hardwareBrightness);
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace orvane::console
