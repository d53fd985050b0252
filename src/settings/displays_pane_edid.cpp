// EDID in the Displays pane: reading a display's EDID into its record, the
// rows that show the bytes in the chosen text view, and the export of the
// bytes to a file the user chooses.
#include <cmath>

#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/widgets/popup_button.h"
#include "settings/displays_pane.h"
#include "settings/displays_pane_rows.h"
#include "settings/edid_export.h"
#include "settings/edid_text.h"
#include "ui/gui_grid_rows.h"

namespace orvane {
namespace {

// The Base64 view has no line breaks; the row wraps it at 81 characters.
constexpr double kBase64LineLength = 81;

// Each pop-up item's tag is set to its format's raw value, so the item for a stored format integer
// can be found by tag.
struct FormatChoice {
  const char* title;
  EDIDDataFormat format;
};
constexpr FormatChoice kFormatChoices[] = {
    {"Show data as Base64 encoded string", EDIDDataFormat::base64},
    {"Show data as hexadecimal numbers", EDIDDataFormat::hex},
    {"Show data as C style array", EDIDDataFormat::cArray},
    {"Show data in HEX editor style", EDIDDataFormat::hexEditor},
    {"Show length only", EDIDDataFormat::lengthOnly},
};

// Both callers stop when this gives null: retrieveEDID silently, saveEDID with an alert.
std::shared_ptr<Display> displayOfEDIDSender(platform::Object* sender) {
  auto* view = dynamic_cast<platform::View*>(sender);
  return view ? displayWithTag(view->tag) : nullptr;
}

}  // namespace

// Returns the summed height of the two rows it adds: the text row with the EDID text, then the
// format pop-up under it.
double DisplaysViewController::addEDIDDataRows(platform::GridView& grid, const std::string& text,
                                               const std::string& label, PrefKey formatKey) {
  const std::int64_t format = prefs().integerForKey(prefsKey(formatKey));
  GUI::TextRowParams row{.label = label, .text = text, .small = true, .monospaced = true, .selectable = true};
  // Base64 text has no line breaks, so its lines are counted from its length. For example, 128
  // bytes encode to 172 letters, and ceil(172 / 81) gives 3 lines. The other formats carry their
  // own breaks, and the row counts them.
  if (format == static_cast<std::int64_t>(EDIDDataFormat::base64))
    row.lineCount = static_cast<int>(std::ceil(static_cast<double>(text.size()) / kBase64LineLength));
  else
    row.countLines = true;
  double height = GUI::addTextRow(grid, row);

  auto popUp = std::make_shared<platform::PopUpButton>();
  for (const auto& choice : kFormatChoices) {
    popUp->addItem(choice.title);
    popUp->lastItem()->tag = static_cast<std::int64_t>(choice.format);
  }
  // The identifier carries the same format key whose stored value chose the text above.
  popUp->identifier = std::string(rawValue(formatKey));
  popUp->setTarget(shared_from_this());
  popUp->action = "popUpButton:";
  popUp->selectItemWithTag(format);
  stylePanePopUp(*popUp);
  height += GUI::addViewRow(grid, "", popUp, true, 2, 16);
  return height;
}

void DisplaysViewController::retrieveEDID(platform::Object* sender) {
  auto display = displayOfEDIDSender(sender);
  if (!display) return;
  // Only a stored method of 1 reads over I2C; any other value reads from the registry. A stored
  // length of 0 asks for automatic length detection.
  const bool i2c = display->prefsInteger(PrefKey::displayEDIDMethod) == 1;
  const std::int64_t length = display->prefsInteger(PrefKey::displayEDIDLength);
  display->readEDID(i2c ? EDIDSource::i2c : EDIDSource::registry, length,
                    length == 0 ? EDIDLength::automatic : EDIDLength::requested);
  // The pane is rebuilt so that addRetrievedEDIDRows shows the new result.
  rebuildPane();
}

void DisplaysViewController::saveEDID(platform::Object* sender) {
  auto display = displayOfEDIDSender(sender);
  // Alerts both when no display has the sender's tag and when the display holds no EDID bytes yet.
  if (!display || !display->edid.data) {
    showPaneAlert(platform::AlertStyle::critical, "Unable to acquire the required data!");
    return;
  }
  exportEDIDBytes(*display->edid.data, display->name + "_EDID.bin",
                  "The EDID data file was created in the selected folder.");
}

}  // namespace orvane
