// The application delegate's selector table, put together from families of
// actions: each family is one function in the subsystem that owns those
// actions (the status menu's, the virtual displays', ...), which adds its
// selectors to the table. app/ only lists the families.
#pragma once

#include "platform/widgets/responder.h"

namespace orvane {

using DelegateActionTable = platform::Responder::ActionTable;
// Adds (or replaces) the selectors of one family.
using DelegateActionFamily = void (*)(DelegateActionTable& table);

// A table entry that calls `action` with the sender (the delegate is the global `app`).
platform::Responder::Handler delegateAction(void (*action)(platform::Object* sender));

}  // namespace orvane
