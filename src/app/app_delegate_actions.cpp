// The application delegate's selector table: the families of actions, each
// owned by the subsystem whose actions they are.
#include "app/accessibility_prompt.h"
#include "app/app_delegate.h"
#include "base/delegate_action.h"
#include "menu/color_ddc_actions.h"
#include "menu/display_actions.h"
#include "menu/menu_actions.h"
#include "menu/stream_actions.h"
#include "settings/settings_window.h"
#include "virtual/dummy_actions.h"
#include "virtual/pip_actions.h"

namespace orvane {
namespace {

// Each family adds the selectors of one subsystem's actions; no selector is
// in two families.
constexpr DelegateActionFamily kFamilies[] = {
    addStatusMenuActions,
    addSettingsWindowActions,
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

const platform::Responder::ActionTable& AppDelegate::actionTable() const {
  static const ActionTable table = [] {
    ActionTable built;
    for (auto family : kFamilies) family(built);
    return built;
  }();
  return table;
}

}  // namespace orvane
