// The modal warning before a dangerous operation, which the user may silence
// for good with its "Don't show this warning again!" box.
#pragma once

#include <optional>
#include <string>

#include "base/pref_key.h"
#include "platform/widgets/alert.h"

namespace orvane::GUI {

// Runs a modal alert with the style and texts, "OK" and, unless `okOnly`,
// "Cancel"; true when OK ended it. With a dismissal key that is set, nothing
// is shown and the answer is true; otherwise the alert offers the box, and
// its state is stored under the key when the user presses OK (a refusal is
// never remembered, so the next call asks again). Without a key the alert
// is always shown.
bool confirm(const std::string& message, const std::string& information, platform::AlertStyle style,
             std::optional<PrefKey> dismissal, bool okOnly);

}  // namespace orvane::GUI
