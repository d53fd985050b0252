// Stand-in for the application delegate's actions on virtual displays and
// stream windows until they are built: each selector only records that it
// was sent, with the device its sender's tag names.
#pragma once

#include "app/app_delegate_actions.h"

namespace orvane {

// Adds the recorded stand-ins of every virtual-display and stream-window
// selector the menus send; the families that build them come later in the list.
void addVirtualDisplayStandInActions(DelegateActionTable& table);

}  // namespace orvane
