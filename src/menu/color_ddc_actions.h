// The application delegate's actions on a display's colours, its monitor's
// DDC/CI commands and its connection, and on the system's colours: night
// shift, true tone and the dark appearance. The dangerous DDC commands ask
// first; some of those questions can be silenced for good. The tags that the
// image-adjustment, DDC and input-source items carry are packed here too.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/control.h"
#include "base/delegate_action.h"

namespace orvane {

// Adds the actions below to the delegate's table.
void addColorDDCAndConnectionActions(DelegateActionTable& table);

// What a quick-configuration item sets for its group of controls.
enum class QuickConfigKind : std::int64_t {
  neutralValue = 0,  // the value is a neutral value in percent
  scale = 1,         // the value is the new top of the DDC scale (its bottom becomes 0)
};
// The controls of a quick-configuration group: 1 hardware brightness, 2
// hardware contrast, 3 the three hardware gains, 4 the three hardware black
// levels; none for any other group.
const std::vector<Control>& quickConfigControls(std::int64_t group);
// The tag of a quick-configuration item: the display's tag number, the kind
// in bits 24-27, the group in bits 28-31 and the value from bit 48 up.
std::optional<std::int64_t> quickConfigTag(std::int64_t displayTag, QuickConfigKind kind, std::int64_t group,
                                           std::int64_t value);
// The tag of an input-source item: the display's tag number and the input
// code's unsigned 16-bit pattern in bits 24-47 (a code of -1 selects 0xFFFF);
// empty when the tag number does not fit its field.
std::optional<std::int64_t> inputSourceTag(std::int64_t displayTag, std::int16_t code);

// System colours (the sender is ignored).
// Switches night shift to the opposite of its current state.
void toggleBlueLight(platform::Object* sender);
// Inverts "turnOffBlueLightOnHDR" and rebuilds the menu.
void toggleTurnOffBlueLightOnHDR(platform::Object* sender);
// Inverts true tone where the Mac has it; rebuilds the menu in any case.
void toggleTrueTone(platform::Object* sender);
// Switches the system between the light and the dark appearance; rebuilds the menu.
void toggleDarkMode(platform::Object* sender);

// A display's colours and its monitor; the sender's tag names the display.
// Every colour controller's table controls go to their neutral values and the
// system's colour settings come back.
void resetColorTableAdjustments(platform::Object* sender);
// After the warning, the monitor's factory reset; then, when asked, the stored-values reset.
void ddcFactoryReset(platform::Object* sender);
// After the question, forgets the stored DDC values and rebuilds the controllers.
void ddcValuesReset(platform::Object* sender);
// After the warning (and, for the main or only display, a second question), powers the monitor off.
void ddcPowerOff(platform::Object* sender);
// After the warning, switches the monitor's backlight on.
void ddcBacklightOn(platform::Object* sender);
// As ddcPowerOff, for the backlight.
void ddcBacklightOff(platform::Object* sender);
// Selects the input whose code the tag's value field holds.
void ddcInput(platform::Object* sender);
// The input-source submenu's row: unfolds one more priority (after 4, back to 1).
void ddcInputMoreClicked(platform::Object* sender);
// Stores the scale or the neutral value of a group of DDC controls and rebuilds the controllers.
void ddcQuickConfig(platform::Object* sender);

// Connections.
// Marks an online display as disconnected by the app (after the warning), or
// clears the mark of one that is not online; a reconfiguration follows.
void connectDisconnectDisplay(platform::Object* sender);
// Only log (and, for the second, ask); no display changes.
void connectAllDisplays(platform::Object* sender);
void disconnectAllDisplaysButMain(platform::Object* sender);

}  // namespace orvane
