#include "app/app_delegate_actions.h"

#include <array>

#include "app/app_delegate.h"
#include "settings/settings_window.h"

namespace orvane {
namespace {

// Families later in the list replace a selector an earlier one added, so a
// recorded stand-in family comes before the family that builds its actions.
constexpr std::array<DelegateActionFamily, 1> kFamilies{
    addSettingsActions,
};

}  // namespace

platform::Responder::Handler delegateAction(void (*action)(platform::Object* sender)) {
  return [action](platform::Responder&, platform::Object* sender) { action(sender); };
}

const platform::Responder::ActionTable& AppDelegate::actionTable() const {
  static const ActionTable table = [] {
    ActionTable built;
    for (auto family : kFamilies) family(built);
    return built;
  }();
  return table;
}

}  // namespace orvane
