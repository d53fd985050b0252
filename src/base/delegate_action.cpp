/*
 * Turns plain action functions into responder handlers and reads a sender's tag or identifier
 * through checked casts. Because of the checked casts, an action with an unexpected sender gets 0
 * or an empty result rather than a wrong cast.
 */
#include "base/delegate_action.h"

#include "platform/widgets/menu_item.h"
#include "platform/widgets/view.h"

namespace orvane {

platform::Responder::Handler delegateAction(void (*action)(platform::Object* sender)) {
  // The responder argument is dropped; only the function pointer is captured.
  return [action](platform::Responder&, platform::Object* sender) { action(sender); };
}

std::optional<std::int64_t> menuItemTag(platform::Object* sender) {
  if (auto* item = platform::objectAs<platform::MenuItem>(sender)) return item->tag;
  return std::nullopt;
}

std::int64_t senderTag(platform::Object* sender, TaggedSender kinds) {
  // A menu item's tag wins even when views are allowed; with TaggedSender::menuItem a button
  // sender gives 0.
  if (auto tag = menuItemTag(sender)) return *tag;
  if (kinds == TaggedSender::menuItemOrView)
    if (auto* view = platform::objectAs<platform::View>(sender)) return view->tag;
  return 0;
}

std::optional<std::string> menuItemIdentifier(platform::Object* sender) {
  if (auto* item = platform::objectAs<platform::MenuItem>(sender)) return item->identifier;
  return std::nullopt;
}

}  // namespace orvane
