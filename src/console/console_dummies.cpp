// The console's look at the app's virtual displays ("dummies"): each one as
// its settings and its window-server display describe it.
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_text.h"
#include "virtual/dummy.h"

namespace orvane::console {
namespace {

const char* stateText(const Dummy& dummy) {
  if (dummy.virtualDisplay) return "connected";
  if (dummy.isTemporarilyDisconnected && dummy.prefsBool(PrefKey::isConnected)) return "temporarily-disconnected";
  return "disconnected";
}

const char* yesNo(bool on) { return on ? "yes" : "no"; }

// The association mode and the four switches of the association rules, under their settings keys.
std::string associationRules(const Dummy& dummy) {
  std::string line = "  association mode=";
  line += dummy.prefsBool(PrefKey::allowMultipleAssociatedDisplays) ? "multiple" : "single";
  for (PrefKey key : {PrefKey::isDisableEnforceAssociatedConnect, PrefKey::isEnforceAssociatedMirror,
                      PrefKey::isActivateFullScreenStream, PrefKey::isFollowAssociatedOrientation})
    line += " " + std::string(rawValue(key)) + "=" + yesNo(dummy.prefsBool(key));
  return line;
}

// `dummy TAG "NAME" serial=S STATE aspect=W:H step=N portrait=yes|no display=ID|- uuid=UUID|-`, then
// `  association mode=single|multiple` with the four switches (`KEY=yes|no`), then one
// `  associated PREFSID "NAME"` line per associated display.
bool dummies(Console& console, const Args&) {
  const auto all = allDummies();
  if (all.empty()) console.print("no dummies");
  for (const auto& dummy : all) {
    std::string line = "dummy " + std::to_string(dummy->tagNumber) + " " + quotedText(dummy->name()) +
                       " serial=" + std::to_string(dummy->serial) + " " + stateText(*dummy);
    line += " aspect=" + std::to_string(dummy->prefsInteger(PrefKey::aspectWidth)) + ":" +
            std::to_string(dummy->prefsInteger(PrefKey::aspectHeight));
    line += " step=" + std::to_string(dummy->prefsInteger(PrefKey::multiplierStep));
    line += std::string(" portrait=") + yesNo(dummy->prefsBool(PrefKey::isAspectFlipped));
    line += " display=" + (dummy->virtualDisplay ? std::to_string(dummy->virtualDisplay->displayID()) : "-");
    const auto uuid = dummy->prefsString(PrefKey::virtualDisplayUUID);
    line += " uuid=" + (uuid && !uuid->empty() ? oneLine(*uuid) : std::string("-"));
    console.print(line);
    console.print(associationRules(*dummy));
    for (const auto& [prefsId, name] : dummy->associatedDisplays())
      console.print("  associated " + oneLine(prefsId) + " " + quotedText(name));
  }
  return true;
}

}  // namespace

const std::vector<Command>& dummyCommands() {
  static const std::vector<Command> part = {
      {"dummies", "", "the app's virtual displays: state, aspect, step, orientation, display, UUID, association mode and rules, associations",
       dummies, NeedsApp::yes, WhileAlertOpen::allowed, 0, 0},
  };
  return part;
}

}  // namespace orvane::console
