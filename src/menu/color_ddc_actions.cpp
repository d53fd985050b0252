/*
 * Packs the tags that quick-configuration and input-source menu items carry, maps each
 * quick-configuration group to its DDC controls, and registers the colour, DDC and connection
 * actions in the delegate's table. Each action is registered under the selector name that menu
 * items give as their action. The tag layouts here must match how ddcQuickConfig and ddcInput
 * unpack the sender's tag: kind and group as the low two nibbles of the value field, and the
 * quick-configuration value read back as tag >> 48.
 */
#include "menu/color_ddc_actions.h"

#include "base/packed_tag.h"

namespace orvane {
namespace {

// Layout of quick-configuration tags: the kind nibble starts at bit 24, the group nibble at bit
// 28, and the value field runs from bit 48 through kTagTopBit inclusive, which is what the width
// below works out to.
constexpr int kQuickConfigKindShift = 24;
constexpr int kQuickConfigGroupShift = 28;
constexpr int kQuickConfigNibbleWidth = 4;
constexpr int kQuickConfigValueShift = 48;
constexpr int kQuickConfigValueWidth = kTagTopBit - kQuickConfigValueShift + 1;

}  // namespace

// The vectors are function statics returned by reference, so callers may keep the reference. For
// any group outside 1-4, such as 0 or 5, the empty vector comes back; ddcQuickConfig then changes
// no preferences but still rebuilds the controllers.
const std::vector<Control>& quickConfigControls(std::int64_t group) {
  static const std::vector<Control> none;
  static const std::vector<Control> brightness = {Control::hardwareBrightness};
  static const std::vector<Control> contrast = {Control::hardwareContrast};
  static const std::vector<Control> gains = {Control::redHardwareGain, Control::greenHardwareGain,
                                             Control::blueHardwareGain};
  static const std::vector<Control> blackLevels = {Control::redHardwareBlackLevel, Control::greenHardwareBlackLevel,
                                                   Control::blueHardwareBlackLevel};
  switch (group) {
    case 1: return brightness;
    case 2: return contrast;
    case 3: return gains;
    case 4: return blackLevels;
    default: return none;
  }
}

// Example: kind scale (1), group 3, value 100 puts 1 in bits 24-27, 3 in bits 28-31 and 100 from
// bit 48. ddcQuickConfig then reads mode 1 and group 3 and sets the three gains' DDC range to
// 0-100.
std::optional<std::int64_t> quickConfigTag(std::int64_t displayTag, QuickConfigKind kind, std::int64_t group,
                                           std::int64_t value) {
  return packTag({{displayTag, kTagDeviceShift, kTagDeviceWidth},
                  {static_cast<std::int64_t>(kind), kQuickConfigKindShift, kQuickConfigNibbleWidth},
                  {group, kQuickConfigGroupShift, kQuickConfigNibbleWidth},
                  {value, kQuickConfigValueShift, kQuickConfigValueWidth}});
}

std::optional<std::int64_t> inputSourceTag(std::int64_t displayTag, std::int16_t code) {
  // The detour through uint16_t keeps the code's bit pattern and drops the sign extension: -1
  // becomes 65535, not a negative field. ddcInput masks the field with 0xFFFF to send the same
  // pattern back.
  return deviceValueTag(displayTag, static_cast<std::int64_t>(static_cast<std::uint16_t>(code)));
}

// Each key must be the exact action string a menu item carries (for example "ddcInput:" and
// "ddcInputMoreClicked:" from the input-source submenu), or that item's click finds no action
// here.
void addColorDDCAndConnectionActions(DelegateActionTable& table) {
  table["toggleBlueLight:"] = delegateAction(toggleBlueLight);
  table["toggleTurnOffBlueLightOnHDR:"] = delegateAction(toggleTurnOffBlueLightOnHDR);
  table["toggleTrueTone:"] = delegateAction(toggleTrueTone);
  table["toggleDarkMode:"] = delegateAction(toggleDarkMode);
  table["resetColorTableAdjustments:"] = delegateAction(resetColorTableAdjustments);
  table["ddcFactoryReset:"] = delegateAction(ddcFactoryReset);
  table["ddcValuesReset:"] = delegateAction(ddcValuesReset);
  table["ddcPowerOff:"] = delegateAction(ddcPowerOff);
  table["ddcBacklightOn:"] = delegateAction(ddcBacklightOn);
  table["ddcBacklightOff:"] = delegateAction(ddcBacklightOff);
  table["ddcInput:"] = delegateAction(ddcInput);
  table["ddcInputMoreClicked:"] = delegateAction(ddcInputMoreClicked);
  table["ddcQuickConfig:"] = delegateAction(ddcQuickConfig);
  table["connectDisconnectDisplay:"] = delegateAction(connectDisconnectDisplay);
  table["connectAllDisplays:"] = delegateAction(connectAllDisplays);
  table["disconnectAllDisplaysButMain:"] = delegateAction(disconnectAllDisplaysButMain);
}

}  // namespace orvane
