// The first rows of the Displays pane for a display: what the display is,
// the EDID retrieval tools, and the display's general settings (menu
// visibility, keyboard control, custom name, icon and ordering, resolution
// limits, the menu's on/off switch).
#include <limits>

#include "base/prefs.h"
#include "display/display.h"
#include "platform/system/system_info.h"
#include "platform/widgets/application.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/popup_button.h"
#include "settings/displays_pane.h"
#include "settings/displays_pane_rows.h"
#include "settings/edid_text.h"
#include "settings/pane_bindings.h"
#include "ui/gui_constants.h"
#include "ui/gui_grid_rows.h"
#include "ui/gui_sections.h"

namespace orvane {
namespace {

using platform::makeRect;

// The first flag that holds wins, so a display marked both dummy and virtual is reported as a
// dummy. The "forced" suffix is added only to the third-party text.
std::string kindText(const Display& display) {
  if (display.isDummy) return "Dummy display";
  if (display.isVirtual) return "Virtual display";
  if (display.isBuiltIn) return "Built-in display";
  if (display.isAppleCapable) return "Apple external display";
  if (display.isAppleMade) return "Obsoleted Apple external display";
  return std::string("Third-party external display") + (display.prefsBool(PrefKey::forceAsThirdParty) ? " - forced" : "");
}

// A missing vendor or model number is shown as hexByte(0), and a missing UUID as "n/a".
std::string identifiersText(const Display& d) {
  return "Serial: " + hexByte(d.serial) + ", vendor: " + hexByte(d.vendorNumber.value_or(0)) +
         ", model: " + hexByte(d.modelNumber.value_or(0)) + "\nCGDirectDisplayID: " + std::to_string(d.identifier) +
         ", tag: " + std::to_string(d.tagNumber) + ", configuration ID: " + std::to_string(d.displayConfigurationId) +
         " \nUUID: " + d.uuid.value_or("n/a");
}

std::string alternateIdentityText(const Display& d) {
  const DisplayAlternateIdentity& a = d.alternateIdentity;
  return "Serial: " + hexByte(a.serialAlternate.value_or(0)) +
         ", vendor: " + hexByte(a.vendorNumberAlternate.value_or(0)) +
         ", model: " + hexByte(a.modelNumberAlternate.value_or(0)) + "\nUUID: " + a.uuidAlternate.value_or("n/a");
}

// The first line is always there; each capability flag adds one line below it.
std::string capabilitiesText(const Display& d) {
  std::string text = "Software control capable";
  if (d.isAppleCapable) text += "\nHardware control capable (Apple)";
  if (d.isColorTableCapable) text += "\nColor table alteration capable";
  if (d.isNonAppleRealDisplay) text += "\nPotentially DDC compatible";
  if (d.hasHiDPI) text += "\nSupports proper HiDPI";
  if (d.canChangeOrientation) text += "\nSupports changing orientation";
  if (d.hasVRR) text += "\nSupports variable refresh rate";
  return text;
}

// A stored limit as its field shows it: empty unless 1 or more.
std::string limitText(const Display& display, PrefKey key) {
  // A stored 0 or a negative value leaves the field empty. A stored 1920 shows as "1920".
  const std::int64_t value = display.prefsInteger(key);
  return value >= 1 ? std::to_string(value) : "";
}

// max - min, saturated at the Int64 range: a hand-edited negative minimum
// under an unlimited maximum gives a large difference, not an overflow.
std::int64_t difference(std::int64_t max, std::int64_t min) {
  // The builtin returns true when max - min does not fit. A negative minimum can only overflow
  // upward, so the result saturates to the maximum; otherwise it saturates to the minimum. For
  // example, max = Int64 max (unlimited) and min = -5 overflow and give Int64 max.
  std::int64_t out = 0;
  if (__builtin_sub_overflow(max, min, &out))
    return min < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return out;
}

// The warning the stored limits call for; none when they are fine.
std::optional<std::string> limitWarning(const Display& display) {
  // A stored maximum of 0 means no limit and becomes Int64 max, so any minimum falls below it.
  auto maximum = [&](PrefKey key) {
    const std::int64_t value = display.prefsInteger(key);
    return value == 0 ? std::numeric_limits<std::int64_t>::max() : value;
  };
  const std::int64_t minWidth = display.prefsInteger(PrefKey::resolutionScaleMinWidth);
  const std::int64_t minHeight = display.prefsInteger(PrefKey::resolutionScaleMinHeight);
  const std::int64_t maxWidth = maximum(PrefKey::resolutionScaleMaxWidth);
  const std::int64_t maxHeight = maximum(PrefKey::resolutionScaleMaxHeight);
  // The leeway warning is tested first and only when both ranges are ordered. For example, widths
  // 1000 to 1050 give a difference of 50, which is 99 or less, so it warns even if the heights are
  // wide. When this test passes, the order test below cannot also hold.
  if (minHeight < maxHeight && minWidth < maxWidth &&
      std::min(difference(maxWidth, minWidth), difference(maxHeight, minHeight)) <= 99)
    return "⚠️ It is recommended to have some more leeway in the range.";
  if (minWidth >= maxWidth || minHeight >= maxHeight) return "⚠️ Minimum width/height value should be lower than the maximum!";
  return std::nullopt;
}

// The tag is what the pop-up stores under displayOnOffFunction and what it selects by when shown.
struct OnOffChoice {
  const char* title;
  std::int64_t tag;
};
// Only these five tags have items.
constexpr OnOffChoice kOnOffChoices[] = {
    {"Default", 0}, {"Connect/Disconnect", 10}, {"DDC Power Off", 20}, {"DDC Backlight Control", 30}, {"Disabled", 90}};

// The rows of the information and general section of one display, built in
// the section's order. Each add... function adds one group of rows.
class InformationRows : public DisplaySectionRows {
 public:
  // The pane, grid builder and display are handed to DisplaySectionRows; each add... function adds
  // its rows' heights to height_.
  InformationRows(DisplaysViewController& pane, PaneGrid& build, Display& display)
      : DisplaySectionRows(pane, build, display) {}

  void addIdentityRows();
  void addDetailRows();
  void addEDIDRetrievalRows();
  void addGeneralRows();
  // Whether the additional settings follow (their disclosure is open).
  bool addAdditionalSettingsDisclosure();
  void addCustomTextRows();
  void addResolutionLimitRows();
  void addOnOffSwitchRows();

 private:
  void addEDIDMethodRows();
  void addRetrievedEDIDRows();
  void addResolutionLimitFields();
  // Adds a text row whose height comes from its counted lines.
  void text(const std::string& label, const std::string& value, bool small) {
    height_ += GUI::addTextRow(grid_, {.label = label, .text = value, .small = small, .countLines = true});
  }
  // A small row of one text field; it counts 4 points less than the builder returns.
  void fieldRow(const std::string& label, PrefKey key, double width, const std::string& help) {
    // The field starts with the stored string, or empty when none is stored. Its action saves the
    // string and updates the menu.
    auto field = paneField(display_.prefsString(key).value_or(""), width, key, tag_,
                           "displaySaveStringWithMenuUpdate:", self_, platform::TextAlignment::natural);
    height_ += GUI::addViewRow(grid_, label, paneRowHolder({field}, 18), true, 2, 18) - 4;
    height_ += GUI::addHelpTextRow(grid_, help, 28);
  }
};

void InformationRows::addIdentityRows() {
  // The system name follows in parentheses only when the displayed name differs from it.
  std::string name = display_.displayedName();
  if (name != display_.name) name += " (" + display_.name + ")";
  text("Name:", name, false);
  text("Type:", kindText(display_) + (display_.isOnline ? "" : " (disconnected)"), false);
}

void InformationRows::addDetailRows() {
  // When the disclosure is closed nothing is added and no section is closed. closeSection is
  // called only after an open disclosure's rows.
  if (!disclosure("Show display information", PrefKey::showDisplayPrefDetails, "toggleDevicePreference:")) return;
  text("Identifiers:", identifiersText(display_), true);
  if (display_.alternateIdentity.isAlternateIdentity) text("Current identity:", alternateIdentityText(display_), true);
  // Shown only when the display has an Intel service port.
  if (const auto& port = display_.intelServicePort)
    text("Service port data:",
         std::string("Sink type - ") + (port->isHDMISink ? "HDMI" : "DP/Other") + "\n" +
             (port->isDP2HDMIMCDP ? "Alternative HDMI DDC messaging" : "Standard DDC messaging"),
         true);
  text("Capabilities:", capabilitiesText(display_), true);
  closeSection();
}

void InformationRows::addEDIDRetrievalRows() {
  // The whole retrieval section is skipped for offline displays and for displays without an Intel
  // service port.
  if (!display_.isOnline || !display_.intelServicePort) return;
  if (!disclosure("Retrieve display EDID (Extended Display Identification Data)", PrefKey::showDisplayEDIDInfo)) return;
  addEDIDMethodRows();
  height_ += addButtonRow(grid_, smallPaneButton("Retrieve EDID Data", "retrieveEDID:", tag_, self_), 20, 0,
                          platform::GridCellPlacement::center);
  addRetrievedEDIDRows();
  closeSection();
}

// How the EDID is read, and the read length of the direct road.
void InformationRows::addEDIDMethodRows() {
  const std::int64_t method = display_.prefsInteger(PrefKey::displayEDIDMethod);
  height_ += GUI::addRadioRow(grid_, {.label = "EDID retrieval method:",
                                      .title = "OS managed (recommended)",
                                      .state = method == 0,
                                      .key = PrefKey::displayEDIDMethod,
                                      .tag = tag_,
                                      .action = "radioButtonDisplay:",
                                      .small = true});
  // Both radios write the same key with the same action. The second one's tag comes from
  // paneControlTag(tag_, 1), or falls back to tag_ when that gives nothing.
  height_ += GUI::addRadioRow(
      grid_, {.title = "I2C communication (for debugging only)",
              .helpText = "The app attempts to read the current EDID data from the display directly.",
              .state = method == 1,
              .key = PrefKey::displayEDIDMethod,
              .tag = paneControlTag(tag_, 1).value_or(tag_),
              .action = "radioButtonDisplay:",
              .small = true});
  // The read-length field appears only when I2C (method 1) is chosen.
  if (method != 1) return;
  // Only an absent key shows empty; a stored 0 shows as "0".
  const std::string length = display_.prefsExists(PrefKey::displayEDIDLength)
                                 ? std::to_string(display_.prefsInteger(PrefKey::displayEDIDLength))
                                 : "";
  auto field = paneField(length, 40, PrefKey::displayEDIDLength, tag_, "displaySaveInt:", self_,
                         platform::TextAlignment::center);
  // The unit label starts where the field ends, at the field's width.
  auto unit = paneRowLabel(" bytes (leave empty to autodetect)", field->frame().size.width, 230);
  height_ += GUI::addViewRow(grid_, "EDID I2C read length:", paneRowHolder({field, unit}, 14), true, 2, 14);
}

// What the last retrieval brought: nothing yet, the data and its export, or a failure.
void InformationRows::addRetrievedEDIDRows() {
  // edid.success unset means no retrieval has been tried. Set to false, or set with no data, means
  // the retrieval failed.
  if (!display_.edid.success) {
    text("EDID data:", "EDID retrieval not attempted yet.", true);
    return;
  }
  if (!*display_.edid.success || !display_.edid.data) {
    text("EDID data:", "EDID data retrieval failed.", true);
    return;
  }
  // The format is read from the global key (no display id), which is the same key addEDIDDataRows
  // reads. One choice therefore holds for every display.
  const auto format = prefs().integerForKey(prefsKey(PrefKey::displayEDIDFormat));
  height_ += pane_.addEDIDDataRows(grid_, formatEDIDData(*display_.edid.data, format), "EDID data:",
                                   PrefKey::displayEDIDFormat);
  height_ += addButtonRow(grid_, smallPaneLabel("Operations:"),
                          smallPaneButton("Export EDID Binary...", "saveEDID:", tag_, self_), 16);
  height_ += GUI::addHelpTextRow(grid_,
                                 "The exported binary is compatible with edid-decode, AW EDID Editor or can be "
                                 "analyzed with a standard hex editor.",
                                 28);
}

void InformationRows::addGeneralRows() {
  // Inverted: the box is checked when isHiddenFromMenu is false, and likewise for
  // disableKeyboardControl below.
  height_ += GUI::addCheckboxRow(
      grid_, {.label = "General:",
              .title = std::string("Show in the app menu") +
                       (display_.isDummy ? " (applies only when dummy is connected)" : ""),
              .helpText = "Determines whether the display is presented in the app menu.",
              .key = PrefKey::isHiddenFromMenu,
              .inverted = true,
              .tag = tag_,
              .action = "toggleDisplayPreferenceWithMenuUpdate:"});
  height_ += GUI::addCheckboxRow(
      grid_, {.title = "Keyboard control affects this display",
              .helpText = "Determines whether display is affected by keyboard shortcuts (affects video/audio controls).",
              .key = PrefKey::disableKeyboardControl,
              .inverted = true,
              .tag = tag_,
              .action = "toggleDisplayPreference:"});
}

// Its result decides whether addInformationSection goes on to the additional rows.
bool InformationRows::addAdditionalSettingsDisclosure() {
  return disclosure("Show additional settings", PrefKey::showDisplayAdditionalSettings);
}

void InformationRows::addCustomTextRows() {
  fieldRow("Custom displayed name:", PrefKey::customDisplayedName, 150,
           "The app menu will show this name instead of the system name in the app menu for the display. If you want "
           "to change the system-wide name, you can do so by enabling the configuration override option and editing "
           "the raw display name.");
  // The SF Symbol field is offered only on OS 11 or later.
  if (platform::isOperatingSystemAtLeast(11))
    fieldRow("Custom displayed icon SF Symbol name:", PrefKey::customDisplayedImage, 250,
             "You can download the SF Symbols app from https://developer.apple.com/sf-symbols/ to find the right SF "
             "Symbol icon string (try: `face.smiling`).");
  fieldRow("Custom ordering string:", PrefKey::orderingString, 150,
           "By default the app orders displays alphabetically in the app menu by their (displayed) name. By providing "
           "an ordering string, you can redefine the data which serves as the basis of the ordering.");
}

void InformationRows::addResolutionLimitRows() {
  height_ += GUI::addCheckboxRow(grid_, {.label = "Resolution selection:",
                                         .title = "Limit resolution slider and keyboard shortcut range",
                                         .key = PrefKey::isResolutionScaleLimit,
                                         .tag = tag_,
                                         .action = "toggleDisplayPreferenceWithMenuUpdate:",
                                         .small = true});
  // The limit fields, the warning and the help text appear only while the limit is switched on.
  if (!display_.prefsBool(PrefKey::isResolutionScaleLimit)) return;
  addResolutionLimitFields();
  if (auto warning = limitWarning(display_)) text("", *warning, true);
  height_ += GUI::addHelpTextRow(grid_,
                                 "Min/max width and height constraints are enforced separately. Only fields you want "
                                 "as limiting factors must be specified the rest may left blank.",
                                 28);
}

// x is the running left edge. The row reads min width x min height - max width x max height: four
// 50-point fields with labels of 15, 25 and 15 points, 255 points in all.
void InformationRows::addResolutionLimitFields() {
  std::vector<std::shared_ptr<platform::View>> views;
  double x = 0;
  auto limitField = [&](PrefKey key) {
    auto field = paneField(limitText(display_, key), 50, key, tag_, "displaySaveIntWithMenuUpdate:", self_,
                           platform::TextAlignment::center);
    // Each field is set 4 points lower, at y = -4.
    field->setFrameOrigin({x, -4});
    x += 50;
    views.push_back(field);
  };
  auto between = [&](const std::string& title, double width) {
    auto label = paneRowLabel(title, x, width);
    label->alignment = platform::TextAlignment::center;
    x += width;
    views.push_back(label);
  };
  limitField(PrefKey::resolutionScaleMinWidth);
  between("x", 15);
  limitField(PrefKey::resolutionScaleMinHeight);
  between("- ", 25);
  limitField(PrefKey::resolutionScaleMaxWidth);
  between("x", 15);
  limitField(PrefKey::resolutionScaleMaxHeight);
  // Like fieldRow, the row counts 4 points less than the builder returns.
  height_ += GUI::addViewRow(grid_, "", paneRowHolder(views, 18), false, 2, 18) - 4;
}

// What the status menu's on/off switch of the display does.
void InformationRows::addOnOffSwitchRows() {
  // An empty full-width row comes before the pop-up.
  height_ += GUI::addFullWidthRow(grid_, 0, nullptr, platform::GridCellPlacement::leading);
  auto popUp = std::make_shared<platform::PopUpButton>();
  for (const auto& choice : kOnOffChoices) {
    popUp->addItem(choice.title);
    popUp->lastItem()->tag = choice.tag;
  }
  // The pop-up's own tag names the display, while its item tags carry the chosen behavior.
  popUp->tag = tag_;
  popUp->setTarget(self_);
  popUp->action = "displayOnOffFunction:";
  popUp->selectItemWithTag(display_.prefsInteger(PrefKey::displayOnOffFunction));
  stylePanePopUp(*popUp);
  height_ += GUI::addViewRow(grid_, "Display menu on/off switch behavior:", popUp, true, 2, 16);
  height_ += GUI::addHelpTextRow(grid_,
                                 "This option allows you to specify what should happen when the app menu on/off "
                                 "switch is pressed. Not all options may be available for the display.",
                                 28);
}

}  // namespace

// Identity, details, EDID retrieval and general rows are always built, in this order. The rest
// come only when the additional-settings disclosure is open, and the final closeSection closes
// that disclosure.
void DisplaysViewController::addInformationSection(PaneGrid& build, Display& display) {
  InformationRows rows(*this, build, display);
  rows.addIdentityRows();
  rows.addDetailRows();
  rows.addEDIDRetrievalRows();
  rows.addGeneralRows();
  if (!rows.addAdditionalSettingsDisclosure()) return;
  rows.addCustomTextRows();
  rows.addResolutionLimitRows();
  // Dummy displays get no on/off switch rows.
  if (!display.isDummy) rows.addOnOffSwitchRows();
  rows.closeSection();
}

}  // namespace orvane
