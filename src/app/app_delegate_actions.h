// The application delegate's selector table, put together from families of
// actions: each family is one function in the subsystem that owns those
// actions (the status menu's, the virtual displays', ...), which adds its
// selectors to the table. app/ only lists the families.
#pragma once

#include <cstdint>

#include "platform/widgets/responder.h"

namespace orvane {

using DelegateActionTable = platform::Responder::ActionTable;
// Adds (or replaces) the selectors of one family.
using DelegateActionFamily = void (*)(DelegateActionTable& table);

// The tag an action's sender carries: a menu item's or a view's (a button's);
// 0 for any other sender.
std::int64_t senderTag(platform::Object* sender);

// A table entry that calls `action` with the sender (the delegate is the global `app`).
platform::Responder::Handler delegateAction(void (*action)(platform::Object* sender));

}  // namespace orvane
