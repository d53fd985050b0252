// The configuration override section of the Displays pane: the system's
// display configuration of the selected display's vendor and model (smooth
// scaling, custom scaled resolutions, native and default resolution, raw
// name, display type, custom EDID). The section only shows the settings kept
// under the override key; its controls store them through the handlers of
// displays_pane_override_actions.cpp and displays_pane_custom_edid.cpp.
#include "settings/displays_pane_overrides.h"

#include <cmath>
#include <cstdlib>

#include "base/number_text.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/mode_table_lookups.h"
#include "platform/core/base64.h"
#include "platform/graphics/displays.h"
#include "platform/system/system_info.h"
#include "platform/widgets/application.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/stack_view.h"
#include "settings/displays_pane.h"
#include "settings/displays_pane_rows.h"
#include "settings/edid_text.h"
#include "ui/gui_constants.h"
#include "ui/gui_grid_rows.h"
#include "ui/gui_sections.h"
#include "ui/gui_symbol_image.h"

namespace orvane {
namespace {

using platform::makeRect;

// Every control that RowControls places gets this y offset, so the fields, labels and buttons of
// one row line up inside their holder.
constexpr double kControlY = -4;
// Widths of the number fields, the centered separator labels ("x", "@") and the trailing status
// label; kFieldHeight is the height given to each of them.
constexpr double kFieldWidth = 50;
constexpr double kFieldHeight = 20;
constexpr double kTimesWidth = 15;
constexpr double kStatusWidth = 300;

// One small system font for every label, field and button this section makes, so the rows match in
// size.
platform::Font overridesFont() { return platform::Font::systemFont(platform::Font::smallSystemFontSize); }

// The display's native and default sizes as the override settings see them:
// turned when the display is rotated.
struct OrientedSizes {
  // All four default to 0, the value a display without reference modes would report.
  std::int64_t nativeWidth = 0, nativeHeight = 0, defaultWidth = 0, defaultHeight = 0;
};

// Width and height are swapped only when the display can change orientation and is turned by 90 or
// 270 degrees. For example, native 2560 x 1440 at 90 degrees gives nativeWidth 1440 and
// nativeHeight 2560. Any other rotation, or a display that cannot rotate, keeps the reference
// sizes as they are.
OrientedSizes orientedSizes(const Display& display) {
  const int rotation = static_cast<int>(platform::displayRotation(display.identifier));
  const bool rotated = display.canChangeOrientation && (rotation == 90 || rotation == 270);
  const DisplayReferenceModes& ref = display.referenceModes;
  if (rotated) return {ref.nativeHeight, ref.nativeWidth, ref.defaultHeight, ref.defaultWidth};
  return {ref.nativeWidth, ref.nativeHeight, ref.defaultWidth, ref.defaultHeight};
}

// A view row's controls, placed left to right at the row's offset.
class RowControls {
 public:
  // The gap is added before the view, and x_ then moves past its width, so the next view starts
  // right after it. For example, a 50 wide field at 0 and an "x" label 15 wide put the next field
  // at 65; a 16 wide button with gap 4 after that field starts at 119.
  void add(const std::shared_ptr<platform::View>& view, double width, double height, double gap = 0) {
    x_ += gap;
    view->setFrame(makeRect(x_, kControlY, width, height));
    x_ += width;
    views_.push_back(view);
  }
  double x() const { return x_; }
  // The holder's width comes from paneRowHolder, which uses the furthest right edge of the added
  // views; its height is passed in.
  std::shared_ptr<platform::View> holder(double height) const { return paneRowHolder(views_, height); }

 private:
  double x_ = 0;
  std::vector<std::shared_ptr<platform::View>> views_;
};

// A non-editable label in the section font; callers set its frame through RowControls.
std::shared_ptr<platform::TextField> rowLabel(const std::string& text, platform::TextAlignment alignment) {
  auto label = platform::TextField::labelWithString(text);
  label->font = overridesFont();
  label->alignment = alignment;
  return label;
}

// An editable borderless field of an override setting, or of no setting.
std::shared_ptr<platform::TextField> editField(const std::string& text, std::optional<PrefKey> key, std::int64_t tag,
                                               const std::string& action,
                                               const std::shared_ptr<platform::Responder>& target, bool enabled) {
  // The identifier, set only when a key is given, carries the setting's raw key name on the field.
  // The tag carries the display's tag. With an empty action, no target or action is set, so the
  // field sends nothing itself.
  auto field = platform::TextField::textFieldWithString(text);
  field->isBordered = false;
  field->isBezeled = false;
  field->font = overridesFont();
  field->alignment = platform::TextAlignment::center;
  if (key) field->identifier = std::string(rawValue(*key));
  field->tag = tag;
  if (!action.empty()) {
    field->setTarget(target);
    field->action = action;
  }
  field->isEnabled = enabled;
  return field;
}

// A borderless button showing a symbol.
std::shared_ptr<platform::Button> symbolButton(const std::string& symbol, const std::string& alternate,
                                               std::int64_t tag, const std::string& action,
                                               const std::shared_ptr<platform::Responder>& target, bool enabled) {
  // When the symbol has no image, a plain button without an image is used instead; the alternate
  // image is assigned whatever GUI::symbolImage returns for it.
  auto image = GUI::symbolImage(symbol);
  auto button = image ? platform::Button::withImage(*image) : std::make_shared<platform::Button>();
  button->alternateImage = GUI::symbolImage(alternate);
  button->isBordered = false;
  button->imageScaling = platform::ImageScaling::proportionallyUpOrDown;
  button->tag = tag;
  button->setTarget(target);
  button->action = action;
  button->isEnabled = enabled;
  return button;
}

// A row of two views, an empty first cell and `content` merged over the
// control columns; the height it adds.
double addMergedRow(platform::GridView& grid, const std::shared_ptr<platform::View>& content, double rowHeight,
                    double topPadding, double bottomPadding, platform::GridCellPlacement yPlacement) {
  // The new row is the grid's last, so numberOfRows() - 1 selects it for the merge. The cells are
  // merged from column 1 across columns - 2 columns, or across 0 when the grid has fewer than two.
  // The returned height counts both paddings and the grid's row spacing: for 16 high with paddings
  // 5 and 10, it is 31 plus GUI::gridRowSpacing.
  auto row = grid.addRow({std::make_shared<platform::View>(), content});
  row->height = rowHeight;
  row->topPadding = topPadding;
  row->bottomPadding = bottomPadding;
  row->yPlacement = yPlacement;
  const std::size_t columns = grid.numberOfColumns();
  grid.mergeCells({1, columns >= 2 ? columns - 2 : 0}, {grid.numberOfRows() - 1, 1});
  return rowHeight + topPadding + bottomPadding + GUI::gridRowSpacing;
}

// objectExists is checked first, so a stored 0 shows as "0" and the fallback appears only when
// nothing is stored under the key.
std::string storedNumberText(const std::string& key, std::int64_t fallback) {
  return std::to_string(prefs().objectExists(key) ? prefs().integerForKey(key) : fallback);
}

// The ratio of two numbers as Swift's max chooses between them: the second
// when it is not below the first, else the first (so a first ratio that is not
// a number wins and, compared with anything, warns nothing).
float maxRatio(float first, float second) { return second >= first ? second : first; }

}  // namespace

// Only the first two comma-separated pieces count: "1920,1080" gives (1920, 1080), "1920,1080,60"
// also gives (1920, 1080), "1920" has no comma and gives none, and "0,1080" fails the size check
// and gives none.
std::optional<std::pair<std::int64_t, std::int64_t>> manualResolution(std::string_view entry) {
  const auto comma = entry.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view rest = entry.substr(comma + 1);
  const auto width = decimalInteger(entry.substr(0, comma));
  const auto height = decimalInteger(rest.substr(0, rest.find(',')));
  if (!width || !height || !isManualResolutionSize(*width, *height)) return std::nullopt;
  return std::make_pair(*width, *height);
}

bool isManualResolutionSize(std::int64_t width, std::int64_t height) {
  return width >= 1 && width < kManualResolutionWidthLimit && height >= 1 && height < kManualResolutionHeightLimit;
}

// The value is read under the display's override id, so every display sharing that id sees the
// same list. A single non-text entry makes the whole result none rather than being skipped. A
// stored empty list gives an empty vector, which is not the same as none.
std::optional<std::vector<std::string>> storedManualResolutions(const Display& display) {
  const auto value = prefs().object(prefsKey(PrefKey::overrideManualResolutions, display.overridePrefsId));
  const auto* list = value ? value->asArray() : nullptr;
  if (!list) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& entry : *list) {
    if (!entry.asString()) return std::nullopt;
    out.push_back(*entry.asString());
  }
  return out;
}

// The checks run in order and only the first one that fails is reported. For example, min 1280 x
// 720 and max 2560 x 1440 on a 2560 x 1440 panel pass all three: the leeway is min(720, 1280) =
// 720, and both ratios equal the native 1.778. When nothing is stored, every value is 0: minW /
// minH is then not a number, so maxRatio returns it, and the ratio comparison is false.
std::optional<std::string> overrideRangeWarning(std::int64_t minWidth, std::int64_t minHeight, std::int64_t maxWidth,
                                                std::int64_t maxHeight, std::int64_t nativeWidth,
                                                std::int64_t nativeHeight) {
  const float minW = static_cast<float>(minWidth);
  const float minH = static_cast<float>(minHeight);
  // A maximum of 0 is no maximum.
  const float maxW = maxWidth == 0 ? 9223372036854775808.0f : static_cast<float>(maxWidth);
  const float maxH = maxHeight == 0 ? static_cast<float>(9223372036854775807LL) : static_cast<float>(maxHeight);
  const float nativeRatio = static_cast<float>(nativeWidth) / static_cast<float>(nativeHeight);
  // Equal minimum and maximum values also warn, because >= is used.
  if (minH >= maxH || minW >= maxW) return "⚠️ Minimum width/height value should be lower than the maximum!";
  // The smaller of the two spans decides. For example, 1200 x 700 to 1280 x 800 has spans 80 and
  // 100, so min(80, 100) = 80 < 100 warns.
  if (std::min(maxH - minH, maxW - minW) < 100) return "⚠️ It is recommended to have some more leeway in the range.";
  // Only the larger of the minimum and maximum ratios is compared with the native ratio. With
  // native 16:9 (1.778), min 1024 x 768 (1.333) and max 2560 x 1440 (1.778), the larger is 1.778
  // and no warning is given.
  if (std::fabs(maxRatio(minW / minH, maxW / maxH) - nativeRatio) >= 0.05f)
    return "⚠️ For best results stick close to the display aspect ratio!";
  return std::nullopt;
}

namespace {

// OverrideRows calls this builder, but its definition follows the section's entry point, so it is
// declared here first.
void addCustomEDIDRows(DisplaysViewController& pane, PaneGrid& build, const Display& display);

// The rows of the configuration override section of one display, built in
// the section's order. Each add... function adds one group of rows.
class OverrideRows : public DisplaySectionRows {
 public:
  // editable_ is false while the pane applies overrides, so every control built through these
  // helpers is created disabled during an apply. id_ refers into the display, so a row builder
  // must not outlive it; the entry point keeps it as a local. sizes_ reads the display's rotation
  // once, at construction.
  OverrideRows(DisplaysViewController& pane, PaneGrid& build, Display& display)
      : DisplaySectionRows(pane, build, display),
        id_(display.overridePrefsId),
        editable_(!pane.isApplyingOverrides),
        sizes_(orientedSizes(display)) {}

  // What can be done with the display's configuration at all; whether the
  // override rows follow.
  bool addCapabilityRows();
  // Before 10.15 the override folder lies under the protected system folder.
  void addProtectionWarningRows();
  void addSmoothScalingRows();
  void addManualResolutionRows();
  void addNativeResolutionRows();
  void addDefaultResolutionRows();
  void addRawNameRows();
  void addDisplayTypeRows();
  void addEDIDOverrideRows();

 private:
  void addSmoothScalingRangeRows();
  void addManualResolutionRow(std::int64_t width, std::int64_t height);
  void addNewResolutionRow();
  void addDisplayTypeChoice(const std::string& title, std::int64_t value, double bottomPadding);

  // Settings are keyed by the setting and the display's override id, so all displays with the same
  // id share them.
  bool stored(PrefKey key) const { return prefs().boolForKey(prefsKey(key, id_)); }
  std::int64_t storedInt(PrefKey key) const { return prefs().integerForKey(prefsKey(key, id_)); }
  // The checkbox is disabled while overrides are applied. It sends overrideTogglePreference: with
  // the display's tag and override id as item. The row's height is added to height_.
  void check(const std::string& label, const std::string& title, PrefKey key, const std::optional<std::string>& help,
             double helpHeight, bool small) {
    height_ += GUI::addCheckboxRow(grid_, {.label = label,
                                           .title = title,
                                           .enabled = editable_,
                                           .helpText = help,
                                           .helpRowHeight = helpHeight,
                                           .key = key,
                                           .item = id_,
                                           .global = true,
                                           .tag = tag_,
                                           .action = "overrideTogglePreference:",
                                           .small = small});
  }
  // Adds a read-only text row; countLines lets the row size to the wrapped text.
  void text(const std::string& label, const std::string& value, const std::optional<std::string>& help,
            double helpHeight, bool small) {
    height_ += GUI::addTextRow(grid_, {.label = label,
                                       .text = value,
                                       .helpText = help,
                                       .helpRowHeight = helpHeight,
                                       .small = small,
                                       .countLines = true});
  }
  void help(const std::string& value, double rowHeight) { height_ += GUI::addHelpTextRow(grid_, value, rowHeight); }
  // The controls are wrapped in a 16 high holder and placed in the control column under the label.
  void viewRow(const std::string& label, const RowControls& controls) {
    height_ += GUI::addViewRow(grid_, label, controls.holder(16), false, 2, 16);
  }
  // Targets the pane (self_) with the display's tag. Like the other fields, it is disabled while
  // overrides are applied.
  void field(RowControls& controls, const std::string& value, PrefKey key, const std::string& action,
             double width) const {
    controls.add(editField(value, key, tag_, action, self_, editable_), width, kFieldHeight);
  }
  // A field of a stored number of the override, showing `fallback` when none is stored.
  void numberField(RowControls& controls, PrefKey key, std::int64_t fallback) const {
    field(controls, storedNumberText(prefsKey(key, id_), fallback), key, "overrideSaveInt:", kFieldWidth);
  }
  // Fixed 15 wide centered separator, used for "x" and "@" between number fields.
  static void between(RowControls& controls, const std::string& value) {
    controls.add(rowLabel(value, platform::TextAlignment::center), kTimesWidth, kFieldHeight);
  }
  // Left-aligned 300 wide label that ends a row; it holds the current values or the state.
  static void status(RowControls& controls, const std::string& value) {
    controls.add(rowLabel(value, platform::TextAlignment::left), kStatusWidth, kFieldHeight);
  }

  const std::string& id_;
  const bool editable_;
  const OrientedSizes sizes_;
};

// Only an override-capable display gets the checkbox; a dummy display and any other display each
// get an explanatory text row instead.
bool OverrideRows::addCapabilityRows() {
  if (display_.isOverrideCapable) {
    check("Configuration override:", "Edit the system configuration of this display", PrefKey::isOverrideEnabled,
          "Smooth scaling, custom scaled resolutions, edit defaults, change display name and type. All displays of "
          "same vendor/model are affected!",
          28, false);
  } else if (display_.isDummy) {
    text("Configuration:", "The configuration of this dummy display is managed by the app",
         "The configuration of this dummy is managed by the app. You can change the aspect ratio/resolutions of this "
         "dummy via the relevant menu options or you can discard and recreate the dummy any time.",
         42, false);
  } else {
    text("Configuration:", "System configuration override not supported",
         "Smooth scaling, custom scaled resolutions and other configuration overrides are supported by natively "
         "connected displays only.",
         28, false);
  }
  // The remaining override rows are built only when the display is capable and the enable setting
  // is stored for its override id.
  return display_.isOverrideCapable && stored(PrefKey::isOverrideEnabled);
}

void OverrideRows::addProtectionWarningRows() {
  // The warning is built only on systems before 10.15, and only when csrCheck for unrestricted
  // file system access does not return 0.
  if (platform::isOperatingSystemAtLeast(10, 15) || platform::csrCheck(platform::kCSRAllowUnrestrictedFS) == 0) return;
  text("", "⚠️ System Integrity Protection is not disabled!",
       "You need to disable System Integrity Protection (or allow file system access) to apply the edited "
       "configuration on this version of macOS!",
       28, false);
  auto more = paneButton("More on System Integrity Protection…", "openCSRInfo:", self_);
  more->font = overridesFont();
  // The button is sized to its title in the small font plus 28 points of padding, at a height of
  // 16.
  more->setFrameSize({more->font.sizeOf(more->title).width + 28, 16});
  // Placed in a merged row 16 high, with 5 points above and 10 below.
  height_ += addMergedRow(grid_, more, 16, 5, 10, platform::GridCellPlacement::inherited);
}

void OverrideRows::addSmoothScalingRows() {
  check("Resolution scaling:", "Set up native smooth resolution scaling", PrefKey::isOverrideAllowSmoothScale,
        "Set up a fine-grained list of resolutions matching the the native resolution aspect ratio. This lets you "
        "smoothly change scaling via the resolution slider. Requires reboot.",
        28, false);
  // The advanced part needs both smooth scaling switched on and its disclosure open. closeSection
  // is reached only after disclosure returned true.
  if (!stored(PrefKey::isOverrideAllowSmoothScale)) return;
  if (!disclosure("Show advanced settings for native smooth scaling", PrefKey::showNativeSmoothScalingAdvancedSettings))
    return;
  check("", "Add a near-native HiDPI variant for the native resolution", PrefKey::isCircumventNativeProhibition,
        "Most macOS versions disallow the use of the HiDPI variant of the native resolution. This setting adds a "
        "near-native mode with 1px vertical row removed as a substitute. The resolution slider will use this (if "
        "available) instead of the native LoDPI resolution at the max setting.",
        42, true);
  check("", "Customize smooth scaling resolution range", PrefKey::isOverrideSmoothScaleCustomize, std::nullopt, 16,
        true);
  // The range fields appear only when customizing is switched on, but the help text below is shown
  // whenever the advanced part is open.
  if (stored(PrefKey::isOverrideSmoothScaleCustomize)) addSmoothScalingRangeRows();
  help("Manually define the created resolution range. System specific limitations still apply, halved logical "
       "resolution HiDPI variants are added even if below minimum. Use resolutions that match the display's native "
       "aspect ratio.",
       42);
  closeSection();
}

void OverrideRows::addSmoothScalingRangeRows() {
  // Fields are 18 high, not kFieldHeight. The row reads: min width, "x", min height, "- ", max
  // width, "x", max height, for 255 points in all.
  RowControls range;
  auto rangeField = [&](PrefKey key) {
    const std::int64_t value = storedInt(key);
    // A stored value of 0 or below counts as unset and shows as an empty field.
    auto f = editField(value > 0 ? std::to_string(value) : "", key, tag_, "overrideSaveInt:", self_, editable_);
    range.add(f, kFieldWidth, 18);
  };
  auto rangeLabel = [&](const std::string& value, double width) {
    range.add(rowLabel(value, platform::TextAlignment::center), width, 18);
  };
  rangeField(PrefKey::overrideSmoothScaleMinWidth);
  rangeLabel("x", kTimesWidth);
  rangeField(PrefKey::overrideSmoothScaleMinHeight);
  rangeLabel("- ", 25);
  rangeField(PrefKey::overrideSmoothScaleMaxWidth);
  rangeLabel("x", kTimesWidth);
  rangeField(PrefKey::overrideSmoothScaleMaxHeight);
  viewRow("", range);
  // The warning comes from the stored values, not from the text now in the fields. It is checked
  // against the oriented native size, so a rotated panel is compared with its turned aspect ratio.
  if (auto warning = overrideRangeWarning(
          storedInt(PrefKey::overrideSmoothScaleMinWidth), storedInt(PrefKey::overrideSmoothScaleMinHeight),
          storedInt(PrefKey::overrideSmoothScaleMaxWidth), storedInt(PrefKey::overrideSmoothScaleMaxHeight),
          sizes_.nativeWidth, sizes_.nativeHeight))
    text("", *warning, std::nullopt, 16, true);
}

// Once custom resolutions are on, every parseable stored entry gets a row, and the entry row
// always follows. Entries that manualResolution rejects are skipped without notice.
void OverrideRows::addManualResolutionRows() {
  check("", "Add custom scaled resolutions", PrefKey::isOverrideManualResolutions, std::nullopt, 16, false);
  if (stored(PrefKey::isOverrideManualResolutions)) {
    const auto list = storedManualResolutions(display_);
    for (const auto& entry : list.value_or(std::vector<std::string>{}))
      if (const auto size = manualResolution(entry)) addManualResolutionRow(size->first, size->second);
    addNewResolutionRow();
    // The warning covers both a missing or malformed list and a stored empty one, even if rows
    // were skipped.
    if (!list || list->empty()) text("", "⚠️ Specify and add at least one custom resolution!", std::nullopt, 16, false);
  }
  help("Custom scaled resolutions are added to the resolution list both as low resolution and HiDPI versions (if "
       "possible). Reboot required to take effect.",
       28);
}

// A stored custom resolution: its size, its remove button and whether it is active.
void OverrideRows::addManualResolutionRow(std::int64_t w, std::int64_t h) {
  // Sizes are shown in non-editable fields filled with the window background color for the current
  // appearance; stored entries can only be removed, not edited.
  RowControls row;
  auto shown = [&](std::int64_t value) {
    auto f = platform::TextField::textFieldWithString(std::to_string(value));
    f->isEditable = false;
    f->isBordered = false;
    f->isBezeled = false;
    f->font = overridesFont();
    f->alignment = platform::TextAlignment::center;
    f->backgroundColor = platform::resolveColor(platform::NamedColor::windowBackground,
                                                platform::Application::shared()->effectiveAppearance());
    row.add(f, kFieldWidth, kFieldHeight);
  };
  shown(w);
  between(row, "x");
  shown(h);
  // The size is packed into the trash button's tag with paneControlTag. When packing fails, the
  // plain display tag is used.
  row.add(symbolButton("trash", "trash.fill", paneControlTag(tag_, w, h).value_or(tag_), "overrideRemoveResolution:",
                       self_, editable_),
          16, 16, 4);
  // The size counts as active when the display's resolution table has a low-resolution or a HiDPI
  // mode of that size.
  const bool lo = firstLoDPIResolution(display_.resolutions, w, h).has_value();
  const bool hi = firstHiDPIResolution(display_.resolutions, w, h).has_value();
  // For example, both found gives "active as low res, HiDPI", only HiDPI gives "active as HiDPI",
  // and neither gives "not active".
  const std::string state = lo || hi ? std::string("active as ") + (lo ? "low res" : "") + (lo && hi ? ", " : "") +
                                           (hi ? "HiDPI" : "")
                                     : "not active";
  status(row, "  (currently " + state + ")");
  viewRow("", row);
}

// The fields of a new custom resolution (keeping what was typed) and its add button.
void OverrideRows::addNewResolutionRow() {
  RowControls add;
  // Reads the text of the field kept on the pane for this display from the previous build, so text
  // typed before a rebuild is not lost.
  auto carried = [&](const std::map<std::uint32_t, std::shared_ptr<platform::TextField>>& fields) {
    auto it = fields.find(display_.identifier);
    return it != fields.end() && it->second ? it->second->stringValue : std::string();
  };
  // The new fields have no setting key and no action of their own; the add button acts on the
  // entry.
  auto widthField = editField(carried(pane_.addManualResolutionWidth), std::nullopt, tag_, "", self_, editable_);
  auto heightField = editField(carried(pane_.addManualResolutionHeight), std::nullopt, tag_, "", self_, editable_);
  widthField->identifier = "addManualResolutionWidth";
  heightField->identifier = "addManualResolutionHeight";
  // The two fields point to each other as next key view, so tabbing moves back and forth between
  // width and height.
  widthField->nextKeyView = heightField;
  heightField->nextKeyView = widthField;
  // The new fields replace earlier ones in the pane's maps under the display's identifier.
  pane_.addManualResolutionWidth[display_.identifier] = widthField;
  pane_.addManualResolutionHeight[display_.identifier] = heightField;
  add.add(widthField, kFieldWidth, kFieldHeight);
  between(add, "x");
  add.add(heightField, kFieldWidth, kFieldHeight);
  add.add(symbolButton("plus.circle", "plus.circle.fill", tag_, "overrideAddResolution:", self_, editable_), 16, 16,
          4);
  viewRow("", add);
}

void OverrideRows::addNativeResolutionRows() {
  RowControls row;
  // When editing, the row shows the width and height fields, filled with the stored values or the
  // oriented native size, then "  (currently 2560 x 1440)". Otherwise it shows only "2560 x 1440".
  const bool editing = stored(PrefKey::isOverrideNativeResolution);
  if (editing) {
    numberField(row, PrefKey::overrideNativeResolutionWidth, sizes_.nativeWidth);
    between(row, "x");
    numberField(row, PrefKey::overrideNativeResolutionHeight, sizes_.nativeHeight);
  }
  const std::string native = std::to_string(sizes_.nativeWidth) + " x " + std::to_string(sizes_.nativeHeight);
  status(row, editing ? "  (currently " + native + ")" : native);
  viewRow("Native panel pixel resolution:", row);
  check("", "Edit native panel pixel resolution", PrefKey::isOverrideNativeResolution, std::nullopt, 16, false);
  help("This should match the panel's physical resolution (number of pixels vertically and horizontally, not a "
       "HiDPI resolution) and must correspond to an accepted resolution by the display. Change only if erroneously "
       "detected. Requires reboot to take effect.",
       46);
}

void OverrideRows::addDefaultResolutionRows() {
  RowControls row;
  const bool editing = stored(PrefKey::isOverrideDefaultResolution);
  // Refresh rate and HiDPI come from the mode with the default mode number. They fall back to 0
  // and false when the resolution table lacks it.
  const auto mode = display_.resolutions.find(display_.referenceModes.defaultResolutionModeNumber);
  const std::int64_t rate = mode != display_.resolutions.end() ? mode->second.refreshRate : 0;
  const bool hiDPI = mode != display_.resolutions.end() && mode->second.hiDPI;
  if (editing) {
    numberField(row, PrefKey::overrideDefaultResolutionWidth, sizes_.defaultWidth);
    between(row, "x");
    numberField(row, PrefKey::overrideDefaultResolutionHeight, sizes_.defaultHeight);
    between(row, "@");
    numberField(row, PrefKey::overrideDefaultResolutionRefreshRate, rate);
  }
  // For example, when editing, the row reads fields "1920" x "1080" @ "60" then "Hz, currently
  // 1920 x 1080 HiDPI @ 60Hz". When not editing, it is only the status text.
  status(row, std::string(editing ? "Hz, currently " : "") + std::to_string(sizes_.defaultWidth) + " x " +
                  std::to_string(sizes_.defaultHeight) + " " + (hiDPI ? "HiDPI " : "") + "@ " + std::to_string(rate) +
                  "Hz");
  viewRow("Default resolution:", row);
  check("", "Edit default resolution", PrefKey::isOverrideDefaultResolution, std::nullopt, 16, false);
  help("This resolution (HiDPI if available) is used as default when the display is included in a new layout. "
       "Should correspond to an available resolution. Requires reboot to take effect.",
       28);
  height_ += GUI::addFullWidthRow(grid_, 0);
}

void OverrideRows::addRawNameRows() {
  RowControls row;
  const bool editing = stored(PrefKey::isOverrideDisplayName);
  if (editing) {
    const auto value = prefs().object(prefsKey(PrefKey::overrideDisplayName, id_));
    // When a name is stored, it is used if it is text; a stored non-text value shows as empty. The
    // raw name is used only when nothing is stored.
    const std::string name = value ? (value->asString() ? *value->asString() : "") : display_.rawName;
    field(row, name, PrefKey::overrideDisplayName, "overrideSaveString:", 150);
  }
  status(row, (editing ? ", currently " : "") + display_.rawName);
  viewRow("Raw display name:", row);
  check("", "Edit raw display name", PrefKey::isOverrideDisplayName, std::nullopt, 16, false);
  help("New name will be applied system-wide after reboot.", 16);
  height_ += GUI::addFullWidthRow(grid_, 0);
}

void OverrideRows::addDisplayTypeRows() {
  RowControls row;
  const bool editing = stored(PrefKey::isOverrideDisplayIsTV);
  // The status shows the current type either way, with a lead-in to the choices that follow only
  // when editing.
  status(row, editing ? std::string("Currently configured as a ") + (display_.isTV ? "Television" : "computer monitor") +
                            ", set to:"
                      : std::string(display_.isTV ? "Television" : "Computer monitor (not a television)"));
  viewRow("Display type:", row);
  if (editing) {
    // 0 stands for a computer monitor and 1 for a television; only the second choice gets bottom
    // padding, which ends the pair.
    addDisplayTypeChoice("Computer monitor", 0, 0);
    addDisplayTypeChoice("Television", 1, 8);
  }
  check("", "Edit display type", PrefKey::isOverrideDisplayIsTV, std::nullopt, 16, false);
  help("If a display is configured as television, it won't be affected by Night Shift or True Tone but might have an "
       "underscan slider in System Settings/Displays for some older systems.",
       28);
}

// A choice of the display type; its button is disabled while an apply runs.
void OverrideRows::addDisplayTypeChoice(const std::string& title, std::int64_t value, double bottomPadding) {
  // Rows are counted first so the loop below visits only the cells of the rows this radio row
  // added.
  const std::size_t before = grid_.numberOfRows();
  // The radio is on when the stored type equals this choice's value. The value is packed into the
  // tag, with the display tag as fallback.
  height_ += GUI::addRadioRow(grid_, {.title = title,
                                      .bottomPadding = bottomPadding,
                                      .state = storedInt(PrefKey::overrideDisplayIsTV) == value,
                                      .key = PrefKey::overrideDisplayIsTV,
                                      .tag = paneControlTag(tag_, value).value_or(tag_),
                                      .action = "overrideRadioButton:"});
  // The radio row takes no enabled flag, so during an apply every button in the new cells is
  // disabled afterwards.
  if (editable_) return;
  for (std::size_t r = before; r < grid_.numberOfRows(); ++r)
    for (std::size_t c = 0; c < grid_.numberOfColumns(); ++c)
      if (auto cell = grid_.cell(c, r); cell && cell->contentView)
        if (auto button = platform::objectAs<platform::Button>(cell->contentView)) button->isEnabled = false;
}

void OverrideRows::addEDIDOverrideRows() {
  // The checkbox and data rows appear only inside an open disclosure, and closeSection ends that
  // section.
  if (!disclosure("EDID (Extended Display Identification) override", PrefKey::showEDIDOverride)) return;
  check("Customize EDID:", "Enable EDID override with custom EDID data", PrefKey::isEDIDOverride,
        "Upload your custom EDID binary data exported by AW EDID Editor or created by other means.", 16, true);
  if (stored(PrefKey::isEDIDOverride)) addCustomEDIDRows(pane_, build_, display_);
  closeSection();
}

}  // namespace

// The rows are built in the section's order. Nothing after the capability rows is added unless the
// display is capable and overrides are enabled.
void DisplaysViewController::addConfigurationOverrideSection(PaneGrid& build, Display& display) {
  OverrideRows rows(*this, build, display);
  if (!rows.addCapabilityRows()) return;
  rows.addProtectionWarningRows();
  rows.addSmoothScalingRows();
  rows.addManualResolutionRows();
  rows.addNativeResolutionRows();
  rows.addDefaultResolutionRows();
  rows.addRawNameRows();
  rows.addDisplayTypeRows();
  rows.addEDIDOverrideRows();
}

namespace {

// The custom EDID rows of the section: the upload, paste and delete buttons,
// then the uploaded bytes in their chosen view with the export button.
void addCustomEDIDRows(DisplaysViewController& pane, PaneGrid& build, const Display& display) {
  // Works on build directly, outside OverrideRows, so heights are added to build.height. Controls
  // are disabled while overrides are applied, as in the other rows.
  auto& grid = *build.grid;
  const std::int64_t tag = display.tagNumber;
  const bool editable = !pane.isApplyingOverrides;
  auto self = pane.shared_from_this();
  const auto value = prefs().object(prefsKey(PrefKey::EDIDOverrideData, display.overridePrefsId));
  const std::string* data = value ? value->asString() : nullptr;

  auto stack = std::make_shared<platform::StackView>();
  stack->orientation = platform::UserInterfaceOrientation::horizontal;
  auto button = [&](const std::string& title, const std::string& action) {
    auto b = smallPaneButton(title, action, tag, self);
    b->isEnabled = editable;
    stack->addArrangedSubview(b);
  };
  button("Upload EDID Binary...", "uploadCustomEDID:");
  button("Paste Base64 Data...", "uploadCustomEDIDbase64:");
  // The delete button appears only when non-empty data is stored.
  if (data && !data->empty()) button("Delete Uploaded Data", "deleteCustomEDID:");
  // The stack is laid out before it is placed, so its fitted size is known for the merged 20 high
  // centered row.
  stack->layoutSubtreeIfNeeded();
  build.height += addMergedRow(grid, stack, 20, 0, 0, platform::GridCellPlacement::center);

  auto problem = [&](const std::string& text) {
    build.height += GUI::addTextRow(
        grid, {.label = "Uploaded custom EDID data:", .text = text, .small = true, .countLines = true});
  };
  // Missing or empty data and undecodable Base64 each end the section with a text row. The format
  // choice and export button are then left out.
  if (!data || data->empty()) return problem("Custom EDID data not uploaded.");
  const auto bytes = platform::decodeBase64(*data);
  if (!bytes) return problem("There seems to be a problem with the uploaded EDID data.");
  // The display format is one setting for all displays. It is read without an override id and is
  // passed to the data rows as the key of their format control.
  const auto format = prefs().integerForKey(prefsKey(PrefKey::displayEDIDOverrideFormat));
  build.height +=
      pane.addEDIDDataRows(grid, formatEDIDData(*bytes, format), "Uploaded EDID data:", PrefKey::displayEDIDOverrideFormat);
  auto exportButton = smallPaneButton("Export Uploaded EDID...", "saveCustomEDID:", tag, self);
  exportButton->isEnabled = editable;
  build.height += addButtonRow(grid, smallPaneLabel("Operations:"), exportButton, 16);
}

}  // namespace

}  // namespace orvane
