// The application delegate's selector table is put together from families of
// actions: each family is one function in the subsystem that owns those
// actions (the status menu's, the virtual displays', ...), which adds its
// selectors to the table; the app lists the families. An action reads what
// its sender carries through the checked readers here, never by casting the
// sender itself: any object may send any action.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/widgets/responder.h"

namespace orvane {

using DelegateActionTable = platform::Responder::ActionTable;
// Adds (or replaces) the selectors of one family.
using DelegateActionFamily = void (*)(DelegateActionTable& table);

// A table entry that calls `action` with the sender (the delegate is the global `app`).
platform::Responder::Handler delegateAction(void (*action)(platform::Object* sender));

// Which senders' tags an action reads: a menu item's only, or a view's (a button's) as well.
enum class TaggedSender { menuItem, menuItemOrView };
// The tag an action's sender carries; 0 for any other sender.
std::int64_t senderTag(platform::Object* sender, TaggedSender kinds = TaggedSender::menuItemOrView);
// The tag of a menu-item sender; empty for any other sender.
std::optional<std::int64_t> menuItemTag(platform::Object* sender);
// The identifier a menu-item sender carries; empty for any other sender.
std::optional<std::string> menuItemIdentifier(platform::Object* sender);

}  // namespace orvane
