/*
 * Builds the App Menu settings pane and handles its actions. rebuildPane interleaves three kinds
 * of rows: checkbox tables filtered by optional predicates, popup rows that pick a MenuLevel for
 * each menu item, and disclosure sections whose checkboxes appear only while their disclosure Bool
 * is set. Which rows appear depends on preferences read during the rebuild, so most handlers store
 * the change first and then call rebuildPane. Where the status menu or its icon reflects the
 * value, updateMenu or updateStatusItemIcon follows. The level popups store their tag and refresh
 * only the menu, since the pane already shows the choice.
 */
#include "settings/app_menu_pane.h"

#include "base/prefs.h"
#include "menu/status_menu.h"
#include "platform/system/system_info.h"
#include "platform/widgets/application.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/text_field.h"
#include "settings/pane_bindings.h"
#include "ui/gui_constants.h"
#include "ui/gui_grid_rows.h"

namespace orvane {
namespace {

using LevelRow = std::optional<AppMenuViewController::MenuLevelRow>;

// Fixed height of each popup row. The running height grows by this value plus GUI::gridRowSpacing
// for every such row.
constexpr double kMenuLevelRowHeight = 21;

LevelRow level(std::string category, std::string label, PrefKey key) {
  // Every level row offers the same three choices, each tagged with its MenuLevel, so a popup's
  // selected tag is the level to store.
  return AppMenuViewController::MenuLevelRow{
      std::move(category), std::move(label), key, false, {{MenuLevel::show, "Show"}, {MenuLevel::showWhenExpanded, "Show when expanded"}, {MenuLevel::hide, "Hide"}}};
}

// The menu-level rows in pane order, in the five groups the pane places between its sections.
std::vector<LevelRow> deviceSliderLevels() {
  // Only the first row of a group carries a category, and the rest pass "" so the category column
  // stays blank below it.
  return {level("Device sliders:", "Brightness", PrefKey::menuLevelBrightness),
          level("", "Contrast", PrefKey::menuLevelContrast), level("", "Volume", PrefKey::menuLevelVolume),
          level("", "Resolution", PrefKey::menuLevelResolution)};
}

// Placed after the resolution slider section and before the picture in picture section.
std::vector<LevelRow> deviceSubmenuLevels() {
  return {level("Device submenus:", "Mirror Display", PrefKey::menuLevelMirror),
          level("", "Stream Display", PrefKey::menuLevelStream),
          level("", "Picture in Picture", PrefKey::menuLevelPIP)};
}

// Has no category of its own and follows the picture in picture section in the pane.
std::vector<LevelRow> resolutionSubmenuLevels() {
  return {level("", "Set Resolution", PrefKey::menuLevelResolutionMenu)};
}

std::vector<LevelRow> otherSubmenuLevels() {
  // This list starts new categories partway through ("Dummy settings:", "Device settings: ")
  // rather than in a separate group.
  return {level("", "Refresh Rate", PrefKey::menuLevelRefreshRate),
          level("", "Color Depth", PrefKey::menuLevelColorDepth),
          level("", "Screen Rotation", PrefKey::menuLevelRotation),
          level("", "Image Adjustments", PrefKey::menuLevelColortable),
          level("", "DDC Control", PrefKey::menuLevelDDCAdjustments),
          level("", "DDC Input Source", PrefKey::menuLevelDDCInput),
          level("", "Arrangement (Move)", PrefKey::menuLevelMove),
          level("", "Config Protection", PrefKey::menuLevelConfigProtection),
          level("Dummy settings:", "Dummy Association", PrefKey::menuLevelAssociation),
          level("", "Manage Dummy", PrefKey::menuLevelTools),
          level("Device settings: ", "Connect Display", PrefKey::menuLevelDisplayConnect),
          level("", "Disconnect Display", PrefKey::menuLevelDisplayDisconnect),
          level("", "Connect Dummy", PrefKey::menuLevelDummyConnect),
          level("", "Disconnect Dummy", PrefKey::menuLevelDummyDisconnect)};
}

std::vector<LevelRow> toolsLevels() {
  // Evaluated on each rebuild. The nullopt entry, when the Tools menu is not collapsible, is
  // skipped by addMenuLevelRow, so no empty row appears.
  return {level("", "Other settings (toggles)", PrefKey::menuLevelToggles),
          level("Tools:", "Create New Dummy", PrefKey::menuLevelCreateNewDummy),
          level("", "Manage Displays", PrefKey::menuLevelManageDisplays),
          level("", "Manage Dummies", PrefKey::menuLevelManageDummies),
          level("", "System Colors", PrefKey::menuLevelBlueLight),
          // Only a collapsible Tools menu has the update item among its rows.
          appPrefsBool(PrefKey::collapseToolsMenuToIconRow)
              ? level("", "Check For Updates", PrefKey::menuLevelCheckForUpdates)
              : std::nullopt};
}

// An app-wide checkbox row of this pane (enabled, without tag).
struct Check {
  std::string label;
  std::string title;
  PrefKey key;
  // Selector the checkbox sends. It has to have an entry in AppMenuViewController's action table
  // to reach a handler.
  const char* action;
  // nullopt means the row has no help text.
  std::optional<std::string> help = std::nullopt;
  double helpHeight = 16;
  // Passed to addCheckboxRow. menuOption sets it to true for every row it builds.
  bool small = false;
  // Passed through as the checkbox's inverted flag.
  bool inverted = false;
};

double addCheck(platform::GridView& grid, const Check& c) {
  // Every row built here is app-wide and untagged. enabled is never set, so the builder's default
  // applies. The returned row height is added by the caller.
  return GUI::addCheckboxRow(grid, {.label = c.label,
                                    .title = c.title,
                                    .helpText = c.help,
                                    .helpRowHeight = c.helpHeight,
                                    .key = c.key,
                                    .global = true,
                                    .inverted = c.inverted,
                                    .noTag = true,
                                    .action = c.action,
                                    .small = c.small});
}

// A small checkbox row whose change rebuilds the status menu.
Check menuOption(std::string title, PrefKey key, bool inverted, std::optional<std::string> help = std::nullopt,
                 double helpHeight = 16, std::string label = "") {
  // Positional order follows Check's fields. For example, menuOption("X", k, true) gives label "",
  // title "X", action togglePreferenceWithMenuUpdate:, no help, help height 16, small true,
  // inverted true.
  return {std::move(label), std::move(title), key, "togglePreferenceWithMenuUpdate:", std::move(help), helpHeight, true,
          inverted};
}

void addDisclosure(PaneGrid& build, const std::string& title, PrefKey key) {
  // The disclosure's action togglePreference: flips key and rebuilds, which is how the section
  // below it opens or closes.
  GUI::addDisclosureRow(build.height, build.sections, *build.grid,
                        {.title = title, .key = key, .global = true, .noTag = true, .action = "togglePreference:"});
}

platform::Color separatorColor() {
  // Resolved against the application's current appearance on each call, so separators follow the
  // appearance in effect at rebuild time.
  return platform::resolveColor(platform::NamedColor::separator, platform::Application::shared()->effectiveAppearance());
}

// A checkbox row of one of the pane's row tables: shown when `shown` (if
// any) answers true, after an inset separator when asked.
struct TableCheck {
  Check check;
  // nullptr means the row is always shown. Otherwise the predicate is asked on each rebuild.
  bool (*shown)() = nullptr;
  // Adds an inset separator above the row, but only when the row is shown.
  bool separatorBefore = false;
};

bool isAtLeastMacOS11() { return platform::isOperatingSystemAtLeast(11); }
bool isAtLeastMacOS13() { return platform::isOperatingSystemAtLeast(13); }

// The first row sends hideMenuIcon:, which also changes the status item's visibility. Its two-line
// help gets 28 for its height.
const std::vector<TableCheck> kGeneralChecks = {
    {{"General:", "Hide menu icon", PrefKey::hideMenuIcon, "hideMenuIcon:",
      "If the menu icon is hidden, you can reveal the menu icon by launching the app again while the app is already "
      "running.",
      28}},
    {{"", "Show slider labels", PrefKey::showSliderLabels, "togglePreferenceWithMenuUpdate:",
      "For easier identification."}},
};

// The positional rows end in "28, true" or "16, true", which set helpHeight and then small. The
// hierarchical rendering rows appear only on macOS 13 or later, and the SF Symbol row only on 11
// or later.
const std::vector<TableCheck> kMenuAppearanceChecks = {
    {menuOption("Show header when only one device is present", PrefKey::hideHeaderWithOneDevice, true,
                "Normally the header is not visible when a single display is present.", 16, "Menu appearance:")},
    {menuOption("Show display icons in headers", PrefKey::disableDisplayIcons, true)},
    {menuOption("Add icons to all menu items", PrefKey::hideMenuIcons, true)},
    {menuOption("Render menu header icons in hierarchical style (with grayscales)",
                PrefKey::disableHeaderHierarchicalRendering, true),
     isAtLeastMacOS13},
    {menuOption("Render all other app menu icons in hierarchical style (with grayscales)",
                PrefKey::isHierarchicalRendering, false),
     isAtLeastMacOS13},
    {menuOption("Use lighter app menu fonts and icons", PrefKey::isLightMenuFonts, false)},
    {menuOption("Show on/off (power) button in headers", PrefKey::disableHeaderPowerButton, true,
                "You can override the default meaning of the on/off button under Settings/Displays.")},
    {menuOption("Make Tools menu collapsible instead of closable", PrefKey::collapseToolsMenuToIconRow, true,
                "Let the Tools menu behave like the display/dummy menus.")},
    {{"App menu icon:", "Match menu icon with main display icon", PrefKey::matchMenuIconWithDisplay,
      "matchMenuIconWithDisplay:",
      "The app menu icon will reflect the icon of the current main display. Enable if you don't like the default "
      "icon...",
      28, true}},
    {{"", "Custom SF Symbol app icon", PrefKey::isAppMenuIconSFSymbol, "togglePreferenceWithMenuImageUpdate:",
      "Define a custom app icon from Apple's SF Symbol icon library.", 16, true},
     isAtLeastMacOS11},
};

// The predicates read preferences at rebuild time. The magnification row is hidden while
// doNotUsePercentageForResolutionSlider is set, and the two marker rows are hidden while
// disableSliderDots is set. Two rows carry a separator above them.
const std::vector<TableCheck> kResolutionSliderChecks = {
    {menuOption("Only resolutions that match native aspect ratio", PrefKey::doNotRestrictResolutionToNativeInSlider,
                true,
                "The slider will omit resolutions that do not match the display's size in order to reduce clutter "
                "and make slider easier to use. Affects resolution keyboard shortcuts as well.",
                28)},
    {menuOption("Allow resolutions marked as invalid", PrefKey::allowInvalidSliderResolutions, false,
                "Adds additional resolutions on some configurations but usually just breaks the slider. Affects "
                "resolution keyboard shortcuts as well.",
                28)},
    {menuOption("Show current resolution values", PrefKey::doNotUseCurrentValueForResolutionSlider, true,
                "Current resolution (width x height) is shown as text inside when enabled."),
     nullptr, true},
    {menuOption("Show percentage for scalable displays", PrefKey::doNotUsePercentageForResolutionSlider, true,
                "This setting applies to screens/displays that are scalable (dummies, real displays with native "
                "smooth scaling enabled). Default resolution is 100%.",
                28)},
    {menuOption("Use magnification slider instead of resolution slider", PrefKey::resolutionSliderAsMagnificationLevel,
                false,
                "Percentage shows the size of the GUI elements compared to size with resolution size (Windows, Linux "
                "style). Native resolution is 100%. Affects resolution keyboard shortcut as well.",
                28),
     [] { return !appPrefsBool(PrefKey::doNotUsePercentageForResolutionSlider); }},
    {menuOption("Show and snap to slider markers for favorites and special resolutions", PrefKey::disableSliderDots,
                true, "Simplifies navigation greatly."),
     nullptr, true},
    {menuOption("Show slider markers only while dragging the knob", PrefKey::showSliderDotsAlways, true,
                "This provides a cleaner look when the slider is not in active use."),
     [] { return !appPrefsBool(PrefKey::disableSliderDots); }},
    {menuOption("Add and remove favorite resolutions via long press", PrefKey::disableEditFvoritesViaSlider, true,
                "Long press the mouse button to set and cycle through favorites in the slider"),
     [] { return !appPrefsBool(PrefKey::disableSliderDots); }},
};

// Single row of the picture in picture disclosure section.
const std::vector<TableCheck> kPipChecks = {
    {menuOption("Enable PIP menu when only a single display is connected", PrefKey::showPipWithSingleDisplay, false,
                "Have fun by creating an endless mirror from your desktop!")},
};

// Rows of the resolution submenu section. Two of them have longer help given 28 for its height.
const std::vector<TableCheck> kResolutionSubmenuChecks = {
    {menuOption("Show low resolution (non-HiDPI) modes by default", PrefKey::hideLowResolutionOption, true,
                "Shows low resolution modes in the resolution submenu. Using a low resolution mode might be useful "
                "for gaming.",
                28)},
    {menuOption("Show additional resolution options by default", PrefKey::additionalResolutionOptions, false,
                "Shows additional technical information about resolutions and includes unsafe resolutions in the "
                "resolution list.",
                28)},
    {menuOption("Allow resolutions marked as invalid", PrefKey::allowInvalidResolutions, false,
                "Provides additional display modes options on some configurations.")},
    {menuOption("Allow forced resolution change for mirror target displays",
                PrefKey::allowResolutionMenuForMirrorTarget, false,
                "Enables low-level resolution change for mirror targets. Allows Refresh Rate and Color Depth submenus "
                "as well.",
                28)},
};

// Single row of the connect/disconnect disclosure section.
const std::vector<TableCheck> kConnectDisconnectChecks = {
    {menuOption("Hide connect/disconnect from menu when the header has it as button",
                PrefKey::redundantConnectDisconnectMenuItem, true,
                "This menu item is redundant if the header is set to present the function as a button.")},
};

void addTableChecks(PaneGrid& build, const std::vector<TableCheck>& rows) {
  for (const TableCheck& row : rows) {
    // The predicate is checked before the separator, so a hidden row drops its separator too. For
    // example, with disableSliderDots set, the row below the separator is skipped.
    if (row.shown && !row.shown()) continue;
    // An inset separator with 6 and 6 as its last two arguments. Its height is counted with the
    // rows.
    if (row.separatorBefore) build.height += GUI::addInsetSeparatorRow(*build.grid, separatorColor(), 6, 6);
    build.height += addCheck(*build.grid, row.check);
  }
}

// A disclosure and, when it is open, its section of checkbox rows.
void addCheckSection(PaneGrid& build, const std::string& title, PrefKey key, const std::vector<TableCheck>& rows) {
  addDisclosure(build, title, key);
  // The disclosure row always appears. The rows and the section close follow only while its Bool
  // is set.
  if (!appPrefsBool(key)) return;
  addTableChecks(build, rows);
  GUI::closeSection(build.height, build.sections, *build.grid);
}

// The custom SF Symbol name of the app menu icon, when one is asked for.
void addAppMenuIconSymbolRows(PaneGrid& build, AppMenuViewController& pane) {
  // The same two conditions decide whether the custom SF Symbol checkbox and its field are shown.
  // With the Bool off, only the checkbox is present.
  if (!isAtLeastMacOS11() || !appPrefsBool(PrefKey::isAppMenuIconSFSymbol)) return;
  auto& grid = *build.grid;
  build.height += GUI::addFullWidthRow(grid, 0, nullptr, platform::GridCellPlacement::leading);
  auto field = platform::TextField::textFieldWithString(
      prefs().stringForKey(prefsKey(PrefKey::appMenuIconSFSymbolName)).value_or(""));
  field->setFrame(platform::makeRect(0, -4, 250, 20));
  field->isBordered = false;
  field->isBezeled = false;
  field->alignment = platform::TextAlignment::left;
  // The field is identified by the key's raw name and sends saveStringWithMenuImageUpdate: to this
  // pane when edited.
  field->identifier = std::string(rawValue(PrefKey::appMenuIconSFSymbolName));
  // Targets the pane through shared_from_this, so the pane must be owned by a shared_ptr when this
  // runs.
  field->setTarget(pane.shared_from_this());
  field->action = "saveStringWithMenuImageUpdate:";
  // A 250×20 holder wraps the field, which sits 4 points lower inside it, and the holder becomes
  // the row's view.
  auto holder = std::make_shared<platform::View>(platform::makeRect(0, 0, 250, 20));
  holder->addSubview(field);
  build.height += GUI::addViewRow(grid, "App menu icon SF Symbol string:", holder, true, 2.0, 28);
  build.height += GUI::addHelpTextRow(grid,
                                      "Browse the symbol names in Apple's SF Symbols app, available from "
                                      "https://developer.apple.com/sf-symbols/ (for example: face.smiling).",
                                      28);
}

void addMenuAppearanceSection(PaneGrid& build, AppMenuViewController& pane) {
  // Follows the same pattern as addCheckSection, but the symbol rows are appended before the
  // section is closed.
  addDisclosure(build, "Show advanced customization options", PrefKey::showAdvancedMenuCustomization);
  if (!appPrefsBool(PrefKey::showAdvancedMenuCustomization)) return;
  addTableChecks(build, kMenuAppearanceChecks);
  addAppMenuIconSymbolRows(build, pane);
  GUI::closeSection(build.height, build.sections, *build.grid);
}

}  // namespace

AppMenuViewController::AppMenuViewController() : PaneViewController("App Menu", "Menu", "filemenu.and.cursorarrow") {}

const platform::Responder::ActionTable& AppMenuViewController::actionTable() const {
  static const ActionTable table = {
      {"hideMenuIcon:", handler(&AppMenuViewController::hideMenuIcon)},
      {"matchMenuIconWithDisplay:", handler(&AppMenuViewController::matchMenuIconWithDisplay)},
      {"togglePreferenceWithMenuUpdate:", handler(&AppMenuViewController::togglePreferenceWithMenuUpdate)},
      {"togglePreferenceWithMenuImageUpdate:", handler(&AppMenuViewController::togglePreferenceWithMenuImageUpdate)},
      {"saveStringWithMenuImageUpdate:", handler(&AppMenuViewController::saveStringWithMenuImageUpdate)},
      {"togglePreference:", handler(&AppMenuViewController::togglePreference)},
      {"setMenuLevel:", handler(&AppMenuViewController::setMenuLevel)},
      {"resetLayout:", handler(&AppMenuViewController::resetLayout)},
      {"radioButton:", handler(&AppMenuViewController::radioButton)},
  };
  return table;
}

void AppMenuViewController::addMenuLevelRow(const std::optional<MenuLevelRow>& row, platform::GridView& grid,
                                            double& height) {
  // An absent row, such as Check For Updates when the Tools menu is not collapsible, adds nothing
  // and leaves height unchanged.
  if (!row) return;
  auto category = platform::TextField::labelWithString(row->category);
  auto label = platform::TextField::labelWithString(row->label);
  auto popUp = std::make_shared<platform::PopUpButton>();
  double widest = 0;
  for (auto& [level, title] : row->options) {
    popUp->addItem(title);
    popUp->lastItem()->tag = static_cast<std::int64_t>(level);
    // Tracks the widest option title in the popup's font.
    widest = std::max(widest, popUp->font.sizeOf(title).width);
  }
  // The popup is 40 points wider than that title, so with a 90-point title it is 130 wide.
  popUp->setFrameSize({widest + 40, kMenuLevelRowHeight});
  // No target: the pane receives the choice through the responder chain.
  popUp->action = "setMenuLevel:";
  // Identifies the popup by the key's raw name. setMenuLevel stores the chosen tag as the new
  // level through it.
  popUp->identifier = std::string(rawValue(row->name));
  // Preselects the option whose tag equals the stored integer level.
  popUp->selectItemWithTag(prefs().integerForKey(prefsKey(row->name)));
  grid.addRow({category, label, popUp})->height = kMenuLevelRowHeight;
  // Counts the fixed row height plus the spacing the grid adds between rows.
  height += kMenuLevelRowHeight + GUI::gridRowSpacing;
}

void AppMenuViewController::rebuildPane() {
  auto build = beginRebuild();
  if (!build) return;
  // Adds each level row of a group to the current build, passing height by reference so it
  // accumulates.
  auto levels = [&](const std::vector<LevelRow>& rows) {
    for (auto& row : rows) addMenuLevelRow(row, *build->grid, build->height);
  };
  // Rows go in pane order: general checks, the appearance section, a separator, then each level
  // group followed by its disclosure section.
  addTableChecks(*build, kGeneralChecks);
  addMenuAppearanceSection(*build, *this);
  build->height += addPaneSeparator(*build->grid);
  levels(deviceSliderLevels());
  addCheckSection(*build, "Show resolution slider settings", PrefKey::showResolutionSliderOptions,
                  kResolutionSliderChecks);
  levels(deviceSubmenuLevels());
  addCheckSection(*build, "Show picture in picture menu settings", PrefKey::showRotationPIPAdditionalSettings,
                  kPipChecks);
  levels(resolutionSubmenuLevels());
  addCheckSection(*build, "Show resolution submenu settings", PrefKey::showResolutionSubmenuOptions,
                  kResolutionSubmenuChecks);
  levels(otherSubmenuLevels());
  addCheckSection(*build, "Show connect/disconnect menu item settings", PrefKey::showConnectDisconnectOptions,
                  kConnectDisconnectChecks);
  // The tools levels have no section after them and are followed only by the separator and the
  // reset button.
  levels(toolsLevels());
  build->height += addPaneSeparator(*build->grid);
  // Reset button row with height 16, targeting this pane through shared_from_this.
  build->height += addButtonRow(*build->grid,
                                paneButton("Reset Display/Dummy Menu Layout", "resetLayout:", shared_from_this()), 16);
  finishRebuild(*build, GUI::paneContentWidth);
}

void AppMenuViewController::hideMenuIcon(platform::Object*) {
  // prefsToggle returns the new value, and the status item's visibility is set to its opposite.
  // Without a status item, only the preference and the pane change.
  const bool hidden = prefsToggle(prefsKey(PrefKey::hideMenuIcon));
  if (statusItem) statusItem->isVisible = !hidden;
  rebuildPane();
}

void AppMenuViewController::matchMenuIconWithDisplay(platform::Object*) {
  // The pane is not rebuilt because no row depends on this value. Only the status icon is
  // refreshed.
  prefsToggle(prefsKey(PrefKey::matchMenuIconWithDisplay));
  updateStatusItemIcon();
}

void AppMenuViewController::togglePreferenceWithMenuUpdate(platform::Object* sender) {
  // On failure nothing is refreshed. On success the rebuild comes before the menu and icon
  // refresh.
  if (!togglePreferenceOf(sender)) return;
  rebuildPane();
  updateMenu();
  updateStatusItemIcon();
}

void AppMenuViewController::togglePreferenceWithMenuImageUpdate(platform::Object* sender) {
  // Unlike the menu-update variant, the status menu itself is left as it is.
  if (!togglePreferenceOf(sender)) return;
  rebuildPane();
  updateStatusItemIcon();
}

void AppMenuViewController::saveStringWithMenuImageUpdate(platform::Object* sender) {
  // Saves the edited text only when storeTextOf succeeds. The rebuild then reads the stored name
  // back into the field.
  if (!storeTextOf(sender)) return;
  rebuildPane();
  updateStatusItemIcon();
}

void AppMenuViewController::togglePreference(platform::Object* sender) {
  if (!togglePreferenceOf(sender)) return;
  rebuildPane();
}

void AppMenuViewController::setMenuLevel(platform::Object* sender) {
  // No rebuild here, because the popup already shows the new choice. Only the status menu is
  // refreshed.
  if (storeSelectedTagOf(sender)) updateMenu();
}

void AppMenuViewController::resetLayout(platform::Object*) {
  // Writes the default menu levels (with true passed) and then rebuilds so the popups show them.
  applyMenuLevelDefaults(true);
  rebuildPane();
  updateMenu();
}

void AppMenuViewController::radioButton(platform::Object* sender) {
  // When the tag could not be stored, neither the pane nor the menu is refreshed.
  if (!storeRadioTagOf(sender)) return;
  rebuildPane();
  updateMenu();
}

}  // namespace orvane
