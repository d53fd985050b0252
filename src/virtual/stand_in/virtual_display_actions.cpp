/*
 * Installs one table entry per selector in kSelectors. Each entry records the selector, the
 * prefsId of the device whose tagNumber matches the device field of the sender's tag, and the
 * whole tag.
 */
#include "virtual/stand_in/virtual_display_actions.h"

#include <array>
#include <string>
#include <string_view>

#include "base/device.h"
#include "base/packed_tag.h"
#include "platform/widgets/menu_item.h"
#include "platform/widgets/view.h"
#include "virtual/stand_in/recorded_calls.h"

namespace orvane {
namespace {

constexpr std::array<std::string_view, 21> kSelectors{
    "connectDisconnectDummy:", "associateDummy:", "allowMultipleAssociatedDisplays:",
    "disassociateDummyAllDisplays:", "isDisableEnforceAssociatedConnect:", "isEnforceAssociatedMirror:",
    "isActivateFullScreenStream:", "isFollowAssociatedOrientation:", "cycleReconnectDummy:", "renameDummy:",
    "resizeDummy:", "discardDummy:", "aspectFlipped:", "createDummy:", "createCustomDummy:",
    "createDummyForDisplay:", "connectAllDummies:", "disconnectAllDummies:", "reconnectAllDummies:",
    "disassociateAllDummies:", "discardAllDummies:",
};

// Records the selector with the prefsId of the device in the tag's device
// field (empty when none has it) and the whole tag.
void record(std::string_view selector, platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  std::string prefsId;
  // The first device with a matching tagNumber wins; with no match, prefsId stays empty and the
  // call is still recorded.
  for (auto& device : devices())
    if (device->tagNumber == tagDevice(tag)) {
      prefsId = device->prefsId();
      break;
    }
  recordVirtualCall(std::string(selector), prefsId, "tag " + std::to_string(tag));
}

}  // namespace

void addVirtualDisplayStandInActions(DelegateActionTable& table) {
  for (auto selector : kSelectors)
    table[std::string(selector)] = [selector](platform::Responder&, platform::Object* sender) { record(selector, sender); };
}

}  // namespace orvane
