// The items of a virtual display's entry (its association and management
// submenus) and the option toggles of a device's entry.
#pragma once

#include <memory>
#include <vector>
#include "platform/widgets/menu_item.h"

namespace orvane {

class Device;
class Dummy;

// "Set up Association" (or "Change Association", once associated): the
// displays the dummy can be associated with (each item carrying the display's
// prefsId as identifier), associated displays that are not present, "None
// (Disassociated)" and the association options.
std::shared_ptr<platform::MenuItem> makeAssociationSubmenu(const std::shared_ptr<Dummy>& dummy);
// "Manage Dummy": reconnect (while meant to be connected), rename, resize, discard.
std::shared_ptr<platform::MenuItem> makeManageDummySubmenu(const std::shared_ptr<Dummy>& dummy);
// The device's option toggles, in order, added straight to its entry: the
// dummy's portrait orientation and its online display's HiDPI, main display,
// HDR and auto brightness switches, after a separator; empty when none applies.
std::vector<std::shared_ptr<platform::MenuItem>> makeDisplayToggleItems(const std::shared_ptr<Device>& device);

}  // namespace orvane
