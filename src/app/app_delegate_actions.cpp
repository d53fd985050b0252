#include "app/app_delegate_actions.h"

#include "app/accessibility_prompt.h"
#include "app/app_delegate.h"
#include "menu/color_ddc_actions.h"
#include "menu/display_actions.h"
#include "menu/menu_actions.h"
#include "menu/stream_actions.h"
#include "platform/widgets/menu_item.h"
#include "platform/widgets/view.h"
#include "virtual/dummy_actions.h"
#include "virtual/pip_actions.h"

namespace orvane {
namespace {

// Families later in the list replace a selector an earlier one added, so a
// recorded stand-in family comes before the family that builds its actions.
constexpr DelegateActionFamily kFamilies[] = {
    addStatusMenuActions,
    addDisplayActions,
    addColorDDCAndConnectionActions,
    addFullScreenStreamActions,
    addPipWindowActions,
    addAccessibilityActions,
    addDummyMenuActions,
    addDummyEditingActions,
    addBulkDummyActions,
    addAssociationActions,
};

}  // namespace

std::int64_t senderTag(platform::Object* sender) {
  if (auto* item = platform::objectAs<platform::MenuItem>(sender)) return item->tag;
  if (auto* view = platform::objectAs<platform::View>(sender)) return view->tag;
  return 0;
}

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
