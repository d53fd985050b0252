// Stand-in for the application delegate's association actions on virtual
// displays until they are built: each selector only records that it was
// sent, with the device its sender's tag names.
#pragma once

#include "app/app_delegate_actions.h"

namespace orvane {

// Adds the recorded stand-ins of the association selectors the menus send;
// the family that builds them comes later in the list.
void addVirtualDisplayStandInActions(DelegateActionTable& table);

}  // namespace orvane
