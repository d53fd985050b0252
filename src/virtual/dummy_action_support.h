// What the dummy actions share: the dummy a menu item names, the modal
// alerts they ask and tell with, the dialog in which the user types aspect
// terms, and the refreshes that follow a change.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/delegate_action.h"
#include "platform/widgets/alert.h"
#include "platform/widgets/object.h"
#include "virtual/dummy.h"

namespace orvane {

// The texts of a failed connection.
inline constexpr std::string_view kUnableToConnectDummy = "Unable to connect dummy";
inline constexpr std::string_view kConnectingFailed = "An error occured during connecting the dummy.";
inline constexpr std::string_view kAspectNotViable =
    "The dummy created with this aspect ratio does not seem to be viable.";

// The dummy whose tag number is in the device field of the sender's tag;
// null for a sender of another kind, a negative tag, or a tag number no
// dummy has. Menu items only by default: the power button of a dummy's menu
// entry sends itself.
std::shared_ptr<Dummy> dummyOfSender(platform::Object* sender, TaggedSender kinds = TaggedSender::menuItem);

// Runs a modal alert with the buttons in order (none: the platform's single
// default button); the answer (1000 for the first button, 1001 for the
// second, kModalResponseAbort when the run ended with the alert open).
int runAlert(platform::AlertStyle style, std::string_view message, std::string_view information,
             const std::vector<std::string>& buttons = {},
             const std::shared_ptr<platform::View>& accessory = nullptr);

// A whole decimal number as the aspect fields take it: an optional sign, then
// digits only; none for anything else (a blank, a space, a fraction, a
// number beyond 64 bits).
std::optional<std::int64_t> parseWholeNumber(std::string_view text);

// What the aspect entry dialog ended with: the button's answer, and the two
// terms when both fields hold whole numbers above 0.
struct AspectEntry {
  int response = 0;
  std::optional<std::int64_t> width;  // both set, or neither
  std::optional<std::int64_t> height;
};
// Asks for the aspect terms (or a resolution) of a dummy, the fields holding
// `width` and `height` at first.
AspectEntry runAspectEntryDialog(const std::string& width, const std::string& height);

// The follow-up of a change to the set of dummies: the status menu and the
// settings panes are rebuilt, then the serial list is stored.
void refreshAfterDummiesChanged();

}  // namespace orvane
