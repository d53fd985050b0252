/*
 * Lists the preset dummies by menu key and makes a dummy from one of them, leaving the connection
 * to the stored setting.
 */
#include "virtual/dummy_definitions.h"

#include "virtual/dummy_services.h"

namespace orvane {

// The function-local static is built once, on the first call, and then shared by every caller.
const std::map<std::int64_t, DummyDefinition>& dummyDefinitions() {
  // The terms are not reduced: 4:3 is 16:12 and 1:1 is 20:20, which with the
  // step give ladders that start at 960×720 and 720×720.
  static const std::map<std::int64_t, DummyDefinition> definitions = {
      {10, {16, 9, 2, "16:9 - HD/4K/5K/6K", false, false, "rectangle"}},
      {20, {16, 10, 2, "16:10 - W*XGA", false, false, "rectangle"}},
      {30, {16, 12, 2, "4:3 - VGA", false, false, "rectangle"}},
      {40, {256, 135, 2, "17:9 - 4K-DCI", true, false, "rectangle"}},
      {50, {64, 27, 2, "21.3:9 - UW-HD/4K/5K", false, false, "rectangle"}},
      {60, {43, 18, 2, "21.5:9 - UW-QHD", false, false, "rectangle"}},
      {70, {24, 10, 1, "24:10 - UW-QHD+", false, false, "rectangle"}},
      {80, {32, 10, 1, "32:10 - D-W*XGA", false, false, "rectangle"}},
      {90, {32, 9, 2, "32:9 - D-HD/QHD", true, false, "rectangle"}},
      {100, {20, 20, 2, "1:1 - Square", true, false, "square"}},
      {110, {9, 16, 2, "9:16 (HD/4K/5K/6K - Portrait)", false, false, "rectangle.portrait"}},
      {120, {10, 16, 2, "10:16 (W*XGA - Portrait)", false, false, "rectangle.portrait"}},
      {130, {12, 16, 2, "12:16 (VGA - Portrait)", false, false, "rectangle.portrait"}},
      {140, {135, 256, 2, "9:17 (4K-DCI - Portrait)", true, false, "rectangle.portrait"}},
      {210, {15, 10, 2, "3:2 - Photography", false, false, "rectangle"}},
      {220, {15, 12, 2, "5:4 - Photography", true, false, "rectangle"}},
      {340, {16, 12, 2, "4:3 - iPad", false, false, "ipad.landscape"}},
      {350, {152, 100, 1, "15.2:10 - iPad Mini 2021", false, false, "ipad.landscape"}},
      {360, {59, 41, 2, "14.4:10 - iPad Air 2020", false, false, "ipad.landscape"}},
      {370, {199, 139, 2, "14.3:10 - iPad Pro 11\"", false, false, "ipad.landscape"}},
  };
  return definitions;
}

std::optional<std::int64_t> addDummyFromDefinition(std::int64_t key, std::optional<std::uint32_t> serial) {
  const auto& definitions = dummyDefinitions();
  auto found = definitions.find(key);
  // An unknown key makes no dummy and gives none.
  if (found == definitions.end()) return std::nullopt;
  const DummyDefinition& preset = found->second;
  // The preset's own step is passed on, and no custom name. The result is whatever addDummy
  // returns.
  return addDummy(preset.aspectWidth, preset.aspectHeight, preset.multiplierStep, serial,
                  Dummy::InitialConnection::asStored, std::nullopt);
}

}  // namespace orvane
