// The export of EDID bytes from the Displays pane: a save panel for the file,
// then an alert that tells how it went.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "platform/widgets/alert.h"

namespace orvane {

// A modal alert with the style and texts and an "OK" button.
void showPaneAlert(platform::AlertStyle style, const std::string& message, const std::string& information = "");

// Asks where to write the bytes (the name field prefilled with
// `suggestedName`); nothing more when the user cancels. Otherwise writes them
// atomically and reports "Export successful" with `successText`, or "Unable
// to create the export file!" with what went wrong.
void exportEDIDBytes(const platform::Data& bytes, const std::string& suggestedName, const std::string& successText);

}  // namespace orvane
