// Stand-in until the interface kit's builders land: the modal confirmation
// alert the controllers show.
#pragma once

#include <optional>
#include <string>

#include "app/pref_key.h"
#include "platform/widgets/alert.h"

namespace orvane::GUI {

// Runs a modal alert with the style and texts, an "OK" button and, unless
// `okOnly`, "Cancel"; with a dismissal key that is set the alert is skipped
// (true), else it offers "Don't show this warning again!". Whether OK was chosen.
bool confirm(const std::string& message, const std::string& information, platform::AlertStyle style,
             std::optional<PrefKey> dismissal, bool okOnly);

}  // namespace orvane::GUI
