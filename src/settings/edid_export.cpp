/*
 * Writes EDID bytes to a file the user picks in a save panel and reports the outcome in a modal
 * alert. showPaneAlert builds the alert that both the success and the failure path of
 * exportEDIDBytes show.
 */
#include "settings/edid_export.h"

#include "platform/core/data_file.h"
#include "platform/widgets/file_panel.h"

namespace orvane {

void showPaneAlert(platform::AlertStyle style, const std::string& message, const std::string& information) {
  platform::Alert alert;
  alert.alertStyle = style;
  alert.messageText = message;
  alert.informativeText = information;
  alert.runModal();
}

void exportEDIDBytes(const platform::Data& bytes, const std::string& suggestedName, const std::string& successText) {
  platform::SavePanel panel;
  panel.canCreateDirectories = true;
  panel.title = "Select export location!";
  panel.nameFieldStringValue = suggestedName;
  panel.nameFieldLabel = "EDID file name";
  // Cancelling the panel returns at once, so no alert is shown and nothing is written.
  if (panel.runModal() != platform::ModalResponse::ok) return;
  std::string error;
  // The error text stays empty only when the panel gave a path and the write succeeded, and that
  // emptiness alone picks the alert below.
  if (!panel.path())
    error = "Incorrect path selected";
  else if (!platform::writeDataToFile(bytes, *panel.path(), platform::WriteMode::atomically))
    error = "An error occured during the operation.";
  if (error.empty())
    showPaneAlert(platform::AlertStyle::informational, "Export successful", successText);
  else
    showPaneAlert(platform::AlertStyle::critical, "Unable to create the export file!", error);
}

}  // namespace orvane
