// The application delegate's actions on dummies, which the status menu's
// virtual-display items send: creating a dummy (from a preset, from terms the
// user types, shaped like a display), connecting, reconnecting, renaming,
// resizing, flipping and discarding one, editing its association with real
// displays, and connecting, disconnecting, reconnecting, disassociating or
// discarding all of them. An item that acts on one dummy carries its tag
// number in bits 0-23 of its tag.
#pragma once

#include "base/delegate_action.h"

namespace orvane {

// "createDummy:", "createCustomDummy:", "createDummyForDisplay:",
// "connectDisconnectDummy:", "cycleReconnectDummy:" and "discardDummy:".
void addDummyMenuActions(DelegateActionTable& table);
// "renameDummy:", "resizeDummy:" and "aspectFlipped:".
void addDummyEditingActions(DelegateActionTable& table);
// "connectAllDummies:", "disconnectAllDummies:", "reconnectAllDummies:",
// "disassociateAllDummies:" and "discardAllDummies:".
void addBulkDummyActions(DelegateActionTable& table);
// "associateDummy:" (the display's prefsId is the item's identifier),
// "disassociateDummyAllDisplays:", "allowMultipleAssociatedDisplays:" and the
// four switches of the association rules, "isDisableEnforceAssociatedConnect:",
// "isEnforceAssociatedMirror:", "isActivateFullScreenStream:" and
// "isFollowAssociatedOrientation:".
void addAssociationActions(DelegateActionTable& table);

}  // namespace orvane
