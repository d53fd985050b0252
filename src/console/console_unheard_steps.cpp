#include "console/console_unheard_steps.h"

#include <algorithm>
#include <optional>

#include "base/device.h"
#include "console/console_lines.h"
#include "console/console_text.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "platform/sim/monitor.h"

namespace orvane::console {
namespace {

namespace sim = platform::sim;

// Why the monitor behind display `id` takes none of the writes of the
// controls `changed`: it has none, it is powered off, or it lacks every code
// they are written to; nothing when it takes one of them.
std::optional<std::string> whyUnheard(std::uint32_t id, const std::vector<const DDCControlValues::Control*>& changed) {
  if (!sim::hasMonitor(id)) return "it has no DDC/CI monitor";
  if (!sim::monitorPoweredOn(id)) return "its monitor is powered off";
  std::vector<std::string> lacking;
  for (const auto* control : changed) {
    if (control->codes.empty()) return std::nullopt;
    for (const auto code : control->codes) {
      if (sim::monitorEntry(id, code)) return std::nullopt;
      if (std::find(lacking.begin(), lacking.end(), hexCode(code)) == lacking.end()) lacking.push_back(hexCode(code));
    }
  }
  if (lacking.empty()) return std::nullopt;
  return std::string("its monitor does not support code") + (lacking.size() == 1 ? " " : "s ") +
         listedText(lacking, " and ");
}

}  // namespace

DDCControlValues ddcControlValues(std::optional<std::uint32_t> only) {
  DDCControlValues values;
  for (auto& device : devices()) {
    const auto* display = dynamic_cast<const Display*>(device.get());
    if (!display || (only && display->identifier != *only)) continue;
    auto& entry = values.displays[display->identifier];
    entry.name = display->displayedName();
    for (const auto& [control, controller] : device->controller) {
      const auto* ddc = dynamic_cast<const DDC*>(controller.get());
      if (!ddc) continue;
      entry.controls[std::string(rawValue(control))] = {controlValueText(*ddc, control), ddc->commandCodes(control)};
    }
  }
  return values;
}

std::vector<std::string> unheardStepLines(const DDCControlValues& before, const DDCControlValues& after,
                                          const std::vector<std::uint32_t>& stepped, std::string_view step,
                                          StepShown shown) {
  std::vector<std::string> lines;
  for (const auto id : stepped) {
    const auto now = after.displays.find(id);
    if (now == after.displays.end()) continue;
    const auto was = before.displays.find(id);
    std::vector<const DDCControlValues::Control*> changed;
    for (const auto& [name, control] : now->second.controls) {
      const bool same = was != before.displays.end() && was->second.controls.contains(name) &&
                        was->second.controls.at(name) == control;
      if (!same) changed.push_back(&control);
    }
    if (changed.empty()) continue;
    const auto why = whyUnheard(id, changed);
    if (!why) continue;
    lines.push_back("display " + std::to_string(id) + " " + quotedText(now->second.name) + " takes none of the " +
                    std::string(step) + "'s writes: " + *why + ", so its " +
                    (shown == StepShown::bezelAndSlider ? "bezel and slider" : "slider") +
                    " moved while the display did not");
  }
  return lines;
}

}  // namespace orvane::console
