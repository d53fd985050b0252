#include "keyboard/step_level.h"

#include <algorithm>
#include <cmath>

namespace orvane {

std::optional<float> levelOf(const Controller& controller, Control control) {
  auto value = controller.getTypedValue(control, ControlValueType::number);
  if (!value || !std::holds_alternative<float>(*value)) return std::nullopt;
  const float v = std::get<float>(*value);
  const float min = controller.recordOf(control).minValue.value_or(0.0f);
  const float max = controller.recordOf(control).maxValue.value_or(1.0f);
  // An empty range, or a value that is no number, shows as the bottom of the bar.
  if (!(max > min) || !std::isfinite(v)) return 0.0f;
  return std::clamp((v - min) / (max - min), 0.0f, 1.0f);
}

float chicletsOf(float level) {
  if (!std::isfinite(level)) return 0.0f;
  return std::clamp(std::trunc(level * 64.0f), 0.0f, 64.0f);
}

}  // namespace orvane
