// The console's `action`: sends one of the application delegate's actions
// from a menu item made for it, for the actions that no menu item of the
// status menu sends (connecting displays, for one).
#include "base/packed_tag.h"
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_text.h"
#include "platform/sim/executor.h"
#include "platform/widgets/application.h"
#include "platform/widgets/menu_item.h"

namespace orvane::console {
namespace {

// The item carries the tag (a device's tag number, with a value in bits
// 24-47) and the identifier.
bool action(Console& console, const Args& args) {
  const std::string& selector = args[0];
  auto item = platform::MenuItem::make("", selector);
  if (args.size() >= 2) {
    const std::string& text = args[1];
    const auto colon = text.find(':');
    auto device = parseUnsigned(text.substr(0, colon), 0xFFFFFFFF);
    auto value = colon == std::string::npos ? std::optional<unsigned long long>(0)
                                            : parseUnsigned(text.substr(colon + 1), 0xFFFFFFFF);
    auto tag = device && value ? deviceValueTag(static_cast<std::int64_t>(*device), static_cast<std::int64_t>(*value))
                               : std::nullopt;
    if (!tag)
      return console.error(quotedText(text) +
                           " is not a tag: a tag number below 2^24, then optionally : and a value below 2^24");
    item->tag = *tag;
  }
  if (args.size() == 3) item->identifier = args[2];
  auto application = platform::Application::shared();
  auto delegate = application->delegate();
  if (!delegate) return console.error("the app has no application delegate");
  if (!delegate->respondsTo(selector)) return console.error("the application delegate does not handle " + selector);
  application->sendAction(selector, delegate, item.get());
  if (console.onVirtualClock()) platform::sim::virtualClock().advance(0);
  return true;
}

}  // namespace

const std::vector<Command>& delegateActionCommands() {
  static const std::vector<Command> part = {
      {"action", "SELECTOR [TAG[:VALUE]] [IDENTIFIER]",
       "send an action to the application delegate from a menu item with that tag (VALUE in bits 24-47) and identifier",
       action, NeedsApp::yes, WhileAlertOpen::refused, 1, 3},
  };
  return part;
}

}  // namespace orvane::console
