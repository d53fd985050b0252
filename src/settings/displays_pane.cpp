// The Displays pane's frame: the strip's decoration, the rebuild of the strip
// and the grid, the selection and the strip's scrolling.
#include "settings/displays_pane.h"

#include <algorithm>

#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/menu_order.h"
#include "platform/system/system_info.h"
#include "platform/widgets/animation_context.h"
#include "platform/widgets/application.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/stack_view.h"
#include "platform/widgets/visual_effect_view.h"
#include "ui/gui_box.h"
#include "ui/gui_constants.h"
#include "ui/gui_filled_triangle.h"
#include "ui/gui_grid_rows.h"
#include "ui/gui_sections.h"
#include "ui/gui_symbol_image.h"
#include "virtual/dummy.h"

namespace orvane {
namespace {

using platform::makeRect;

// Resolves a named colour against the application's current effective appearance, so each rebuild
// picks light or dark values as they stand at that moment.
platform::Color color(platform::NamedColor name) {
  return platform::resolveColor(name, platform::Application::shared()->effectiveAppearance());
}

// Builds a symbol configuration with only point size and weight set; callers use it only on OS 11
// and later.
platform::SymbolConfiguration symbolSize(double pointSize, platform::FontWeight weight) {
  platform::SymbolConfiguration configuration;
  configuration.pointSize = pointSize;
  configuration.weight = weight;
  return configuration;
}

// A borderless image button of the strip.
std::shared_ptr<platform::Button> stripButton(const std::optional<platform::Image>& image) {
  // With no image the button is a plain, empty button, so an unknown device still gets a clickable
  // strip entry.
  auto button = image ? platform::Button::withImage(*image) : std::make_shared<platform::Button>();
  button->isBordered = false;
  button->bezelStyle = platform::BezelStyle::regularSquare;
  button->buttonType = platform::ButtonType::momentaryChange;
  button->imageScaling = platform::ImageScaling::proportionallyUpOrDown;
  button->setAlphaValue(0.8);
  return button;
}

// The tag carries the scroll direction (1 for right, -1 for left); scrollDeviceSelector multiplies
// it by kStripScrollStep, so each click moves the strip 120 points. The target must answer
// "scrollDeviceSelector:" through actionTable.
std::shared_ptr<platform::Button> chevron(const char* symbol, platform::Rect frame, std::int64_t tag,
                                          const std::shared_ptr<platform::Responder>& target) {
  auto button = stripButton(GUI::symbolImage(symbol, "", GUI::SymbolMode::pane, {}, platform::Font::systemFontSize, 2.0));
  // On OS 11 and later the symbol is drawn at 50 points, light weight; earlier systems keep the
  // image as symbolImage made it.
  if (platform::isOperatingSystemAtLeast(11))
    button->symbolConfiguration = symbolSize(50, platform::FontWeight::light);
  button->setFrame(frame);
  button->tag = tag;
  button->setTarget(target);
  button->action = "scrollDeviceSelector:";
  button->backgroundFilters = {{"CIGaussianBlur", {{"inputRadius", 5}}}};
  return button;
}

// The strip entry's image and title of a device.
struct EntryLook {
  std::optional<platform::Image> image;
  std::string title;
};

// Selected entries draw their icon in multicolour mode, the others in hierarchical mode. Display
// is tested before Dummy, and any other device gets no image and the title "Unknown".
EntryLook entryLook(const Device& device, bool selected) {
  const std::uint8_t mode = static_cast<std::uint8_t>(selected ? GUI::SymbolMode::multicolor : GUI::SymbolMode::hierarchical);
  const auto grey = color(platform::NamedColor::systemGray);
  const auto accent = color(platform::NamedColor::controlAccent);
  if (auto* display = dynamic_cast<const Display*>(&device)) {
    // A dummy-backed display puts grey first and the accent second; a real display puts the accent
    // first and a half-transparent grey second.
    const std::vector<platform::Color> palette =
        display->isDummy ? std::vector{grey, accent} : std::vector{accent, platform::withAlpha(grey, 0.5)};
    return {display->iconImage(mode, palette, platform::Font::systemFontSize, 2.0), display->displayedName()};
  }
  if (auto* dummy = dynamic_cast<const Dummy*>(&device))
    return {dummy->iconImage(mode, {grey, accent}, platform::Font::systemFontSize, 2.0), dummy->displayedName()};
  return {std::nullopt, "Unknown"};
}

}  // namespace

DisplaysViewController::DisplaysViewController() : PaneViewController("Displays", "Displays", "display.2") {}

// The table is a function-local static, built on the first call and returned unchanged afterwards.
// Each key must match the action string a control is given exactly, e.g. "selectDevice:" from
// addStripEntry and "scrollDeviceSelector:" from chevron; a control whose string has no entry here
// is not handled by this table.
const platform::Responder::ActionTable& DisplaysViewController::actionTable() const {
  using C = DisplaysViewController;
  static const ActionTable table = {
      {"radioButton:", handler(&C::radioButton)},
      {"popUpButton:", handler(&C::popUpButton)},
      {"toggleDisplayPreferenceWithSetupControllers:", handler(&C::toggleDisplayPreferenceWithSetupControllers)},
      {"toggleDisplayAppPreferenceWithSetupControllers:", handler(&C::toggleDisplayAppPreferenceWithSetupControllers)},
      {"toggleDevicePreference:", handler(&C::toggleDevicePreference)},
      {"toggleDisplayPreference:", handler(&C::toggleDisplayPreference)},
      {"toggleDevicePreferenceWithMenuUpdate:", handler(&C::toggleDevicePreferenceWithMenuUpdate)},
      {"toggleDisplayPreferenceWithMenuUpdate:", handler(&C::toggleDisplayPreferenceWithMenuUpdate)},
      {"radioButtonDisplay:", handler(&C::radioButtonDisplay)},
      {"overrideTogglePreference:", handler(&C::overrideTogglePreference)},
      {"overrideRadioButton:", handler(&C::overrideRadioButton)},
      {"overrideSaveInt:", handler(&C::overrideSaveInt)},
      {"overrideSaveString:", handler(&C::overrideSaveString)},
      {"overrideAddResolution:", handler(&C::overrideAddResolution)},
      {"overrideRemoveResolution:", handler(&C::overrideRemoveResolution)},
      {"retrieveEDID:", handler(&C::retrieveEDID)},
      {"saveEDID:", handler(&C::saveEDID)},
      {"uploadCustomEDID:", handler(&C::uploadCustomEDID)},
      {"uploadCustomEDIDbase64:", handler(&C::uploadCustomEDIDbase64)},
      {"deleteCustomEDID:", handler(&C::deleteCustomEDID)},
      {"saveCustomEDID:", handler(&C::saveCustomEDID)},
      {"applyOverrides:", handler(&C::applyOverrides)},
      {"cancelOverrides:", handler(&C::cancelOverrides)},
      {"dismissBanner:", handler(&C::dismissBanner)},
      {"activateOverride:", handler(&C::activateOverride)},
      {"openCSRInfo:", handler(&C::openCSRInfo)},
      {"controlTogglePreference:", handler(&C::controlTogglePreference)},
      {"controlTogglePreferenceWithoutSetup:", handler(&C::controlTogglePreferenceWithoutSetup)},
      {"controlSaveInt:", handler(&C::controlSaveInt)},
      {"controlSavePercentageFloatWithDDCSetup:", handler(&C::controlSavePercentageFloatWithDDCSetup)},
      {"controlSaveIntSlider:", handler(&C::controlSaveIntSlider)},
      {"controlSaveCustomDDCCommands:", handler(&C::controlSaveCustomDDCCommands)},
      {"displaySaveInt:", handler(&C::displaySaveInt)},
      {"displaySaveIntWithMenuUpdate:", handler(&C::displaySaveIntWithMenuUpdate)},
      {"displaySavePercentageFloat:", handler(&C::displaySavePercentageFloat)},
      {"displaySaveString:", handler(&C::displaySaveString)},
      {"displaySaveStringWithMenuUpdate:", handler(&C::displaySaveStringWithMenuUpdate)},
      {"audioDeviceNameOverrideCurrent:", handler(&C::audioDeviceNameOverrideCurrent)},
      {"resetDdcInputSources:", handler(&C::resetDdcInputSources)},
      {"hideAllDdcInputSources:", handler(&C::hideAllDdcInputSources)},
      {"selectDdcInputIcon:", handler(&C::selectDdcInputIcon)},
      {"savetDdcInputDescription:", handler(&C::savetDdcInputDescription)},
      {"selectDdcDdcInputVisibility:", handler(&C::selectDdcDdcInputVisibility)},
      {"startCalibrate:", handler(&C::startCalibrate)},
      {"doneCalibrate:", handler(&C::doneCalibrate)},
      {"autoCalibrate:", handler(&C::autoCalibrate)},
      {"cancelCalibrate:", handler(&C::cancelCalibrate)},
      {"calibrationSliderCallback:", handler(&C::calibrationSliderCallback)},
      {"toggleCalibrationDefaultEnvironment:", handler(&C::toggleCalibrationDefaultEnvironment)},
      {"displayOnOffFunction:", handler(&C::displayOnOffFunction)},
      {"selectDevice:", handler(&C::selectDevice)},
      {"scrollDeviceSelector:", handler(&C::scrollDeviceSelector)},
  };
  return table;
}

// Every decoration view is inserted below the strip in the pane's view, so the strip and its
// entries draw on top. The grid's scroll view is styled even when the strip outlet is missing, but
// the strip decoration then is skipped.
void DisplaysViewController::preparePane() {
  if (scrollerView) {
    scrollerView->backgroundColor = color(platform::NamedColor::windowBackground);
    scrollerView->borderType = platform::BorderType::noBorder;
  }
  auto strip = deviceSelectorScrollerView;
  if (!strip) return;
  strip->borderType = platform::BorderType::noBorder;
  auto paneView = view();
  const platform::Rect r = strip->frame();
  // The strip's frame is in the pane view's coordinates, so the decoration boxes line up with it
  // there.
  const double minY = r.minY(), maxY = r.maxY(), w = r.size.width, h = r.size.height;
  auto belowStrip = [&](const std::shared_ptr<platform::View>& v) {
    paneView->addSubview(v, platform::Ordering::below, strip);
  };

  auto effect = std::make_shared<platform::VisualEffectView>(makeRect(0, minY, w, h));
  effect->material = platform::VisualEffectMaterial::hudWindow;
  effect->blendingMode = platform::VisualEffectBlendingMode::behindWindow;
  belowStrip(effect);
  belowStrip(std::make_shared<GUI::Box>(makeRect(0, minY, w, h), color(platform::NamedColor::controlBackground), 0,
                                        false, 0.66));
  // Faint bands that darken the strip towards its two long edges.
  const auto frameText = color(platform::NamedColor::windowFrameText);
  // Band heights are h/(2i): with h = 78, from 39 at i = 1 down to 1.95 at i = 20. The bands
  // overlap, so the faint boxes pile up most near the bottom edge (at minY) and the top edge (at
  // maxY - band).
  for (int i = 1; i <= 20; ++i) {
    const double band = h / i * 0.5;
    belowStrip(std::make_shared<GUI::Box>(makeRect(0, minY, w, band), frameText, 0, false, 0.005));
    belowStrip(std::make_shared<GUI::Box>(makeRect(0, maxY - band, w, band), frameText, 0, false, 0.005));
  }
  // A one-point line along the strip's minY edge, stronger than the bands.
  belowStrip(std::make_shared<GUI::Box>(makeRect(0, minY, w, 1), frameText, 0, false, 0.3));
  // A fading edge over the grid's scroll view.
  if (scrollerView) {
    const auto background = color(platform::NamedColor::windowBackground);
    // Five one-point rows at y = 0 to 4 with the last argument stepping 1, 0.8, 0.6, 0.4, 0.2,
    // giving the fade over the grid's edge.
    for (int y = 0; y < 5; ++y)
      scrollerView->addSubview(std::make_shared<GUI::Box>(makeRect(0, y, scrollerView->frame().size.width, 1),
                                                          background, 0, false, 1 - 0.2 * y));
  }
  // shared_from_this needs the controller to be owned by a shared_ptr before the view loads; the
  // chevrons target the controller itself.
  auto self = shared_from_this();
  // The chevrons are added to the strip's scroll view itself, not to its scrolled document: the
  // right one covers the last 20 points, the left one the first 20.
  scrollRightButton = chevron("chevron.compact.right", makeRect(w - 20, 0, 20, h), 1, self);
  strip->addSubview(scrollRightButton);
  scrollLeftButton = chevron("chevron.compact.left", makeRect(0, 0, 20, h), -1, self);
  strip->addSubview(scrollLeftButton);
}

// A rebuildOnce can trigger a rebuildPane again, for example when ending a field's editing commits
// it, or when a calibration the rebuild ends calls its handler. That inner call only sets
// rebuildAgain_ and returns. The loop then repeats a full pass until one finishes without a new
// request.
void DisplaysViewController::rebuildPane() {
  if (rebuilding_) {
    rebuildAgain_ = true;
    return;
  }
  rebuilding_ = true;
  do {
    rebuildAgain_ = false;
    rebuildOnce();
  } while (rebuildAgain_);
  rebuilding_ = false;
}

// Lists the displays that are not mementos, ordered by isDisplayOrderedBefore; the stable sort
// keeps the devices() order among ties. It drops each display that is the live virtual display of
// a dummy, then appends the dummies in their own order. Example: displays A and B, with B being
// dummy D's virtual display, gives [A, D].
std::vector<std::shared_ptr<Device>> DisplaysViewController::stripList() const {
  std::vector<std::shared_ptr<Display>> displays;
  for (auto& device : devices())
    if (auto display = std::dynamic_pointer_cast<Display>(device); display && !display->isMemento)
      displays.push_back(display);
  std::stable_sort(displays.begin(), displays.end(),
                   [](const auto& a, const auto& b) { return isDisplayOrderedBefore(*a, *b); });
  auto dummies = allDummies();
  // A connected dummy's virtual display is shown by the dummy's own entry.
  std::erase_if(displays, [&](const std::shared_ptr<Display>& display) {
    return std::any_of(dummies.begin(), dummies.end(), [&](const std::shared_ptr<Dummy>& dummy) {
      return dummy->virtualDisplay && dummy->virtualDisplay->displayID() == display->identifier;
    });
  });
  std::stable_sort(dummies.begin(), dummies.end(),
                   [](const auto& a, const auto& b) { return isDummyOrderedBefore(*a, *b); });
  std::vector<std::shared_ptr<Device>> list(displays.begin(), displays.end());
  list.insert(list.end(), dummies.begin(), dummies.end());
  return list;
}

void DisplaysViewController::rebuildOnce() {
  // All four outlets and a loaded view are needed; otherwise nothing is touched.
  if (!isViewLoaded() || !scrolledView || !deviceSelectorScrollerView || !scrollerView || !deviceSelectorScrolledView)
    return;
  // Ends the editing of a field of the old grid (which commits it).
  if (auto* window = view()->window()) window->makeFirstResponder(view().get());

  // Iterates over a copy of the subviews, because removing views changes the live list.
  const auto oldEntries = deviceSelectorScrolledView->subviews();
  for (auto& sub : oldEntries) sub->removeFromSuperview();
  auto content = std::make_shared<platform::View>();

  const auto entries = stripList();
  // When the remembered tag matches no device (the initial -1, or a removed device), the strip's
  // first entry becomes the selection. With an empty strip the number stays as it was.
  if (!deviceWithTagNumber(selectedDeviceNumber) && !entries.empty()) selectedDeviceNumber = entries.front()->tagNumber;

  // The calibration ends when its display is gone or offline. Clearing calibrationValue first
  // makes doneCalibrate end it as cancelled.
  if (calibratingDisplayId) {
    auto display = displayWithID(*calibratingDisplayId);
    if (!display || !display->isOnline) {
      calibrationValue.reset();
      doneCalibrate(nullptr);
    }
  }

  // Entries sit at 44, 168, 292, … points, one kStripPitch apart.
  double x = kStripLead;
  for (auto& entry : entries) {
    addStripEntry(*content, entry, x);
    x += kStripPitch;
  }

  // Example: three entries need 44 + 3 × 124 + 40 = 456 points. When the minimum pane width is
  // larger, the content is centred by half the difference; the chevrons show only when the entries
  // are wider than that minimum.
  const double width = kStripLead + kStripPitch * static_cast<double>(entries.size()) + kStripTail;
  const double stripWidth = std::max(GUI::displaysPaneMinWidth, width);
  content->setFrame(makeRect(std::max(0.0, (stripWidth - width) * 0.5), 0, width, kStripHeight));
  const platform::Rect document = deviceSelectorScrolledView->frame();
  // The document keeps its origin and height and takes the strip width, so the scroll range
  // matches the content.
  deviceSelectorScrolledView->setFrame({document.origin, {stripWidth, document.size.height}});
  deviceSelectorScrolledView->addSubview(content);
  const bool chevronsHidden = GUI::displaysPaneMinWidth >= width;
  for (auto& button : {scrollLeftButton, scrollRightButton})
    if (button) button->setHidden(chevronsHidden);

  PaneGrid build;
  build.grid = GUI::makeGrid(GUI::gridColumnWidth1, GUI::gridColumnWidth2, GUI::gridColumnWidth3, GUI::gridColumnWidth4);
  // The banner is placed before the rows are added; its height is added to the grid's height for
  // the layout.
  const double bannerHeight = addApplyChangesBanner();
  addDeviceRows(build);

  // The new grid goes into gridView only after layout and section boxes, so the layout call still
  // receives the previous grid in gridView.
  GUI::layoutPaneInScrollView(*scrolledView, *scrollerView, build.grid, gridView, build.height + bannerHeight,
                              GUI::paneContentWidth);
  GUI::drawSectionBoxes(build.grid, *scrolledView, build.sections, calibratingDisplayId.has_value(), 0);
  gridView = build.grid;
}

// Only the selected entry can end a calibration: it does so when it is a different display or any
// dummy. The same ending path as rebuildOnce is used.
void DisplaysViewController::addStripEntry(platform::View& content, const std::shared_ptr<Device>& device, double x) {
  const bool selected = device->tagNumber == selectedDeviceNumber;
  auto* display = dynamic_cast<Display*>(device.get());
  const bool isDummy = dynamic_cast<Dummy*>(device.get()) != nullptr;
  // Choosing another device cancels a running calibration.
  if (selected && calibratingDisplayId &&
      ((display && *calibratingDisplayId != display->identifier) || isDummy)) {
    calibrationValue.reset();
    doneCalibrate(nullptr);
  }

  auto look = entryLook(*device, selected);
  // Before OS 11 the image is scaled to 40 points wide, keeping its aspect: 80 × 60 gives a factor
  // of 0.5 and 40 × 30. The alignment rect is reset to the whole image. A zero width is skipped,
  // avoiding a division by zero.
  if (look.image && !platform::isOperatingSystemAtLeast(11) && look.image->size.width > 0) {
    const double factor = 40 / look.image->size.width;
    look.image->size = {look.image->size.width * factor, look.image->size.height * factor};
    look.image->alignmentRect = makeRect(0, 0, look.image->size.width, look.image->size.height);
  }
  auto button = stripButton(look.image);
  if (platform::isOperatingSystemAtLeast(11))
    button->symbolConfiguration = symbolSize(40, platform::FontWeight::regular);
  button->setFrame(makeRect(0, 0, 40, 40));
  // The device's tag number rides on the button; selectDevice reads it back.
  button->tag = device->tagNumber;
  button->setTarget(shared_from_this());
  button->action = "selectDevice:";

  auto label = platform::TextField::labelWithString(look.title);
  label->font = platform::Font::boldSystemFont(platform::Font::labelFontSize);
  label->sizeToFit();
  label->setAlphaValue(0.8);

  // A 120 × 60 stack at height 18: icon above the bold title.
  auto stack = std::make_shared<platform::StackView>(makeRect(x, 18, 120, 60));
  stack->orientation = platform::UserInterfaceOrientation::vertical;
  stack->distribution = platform::StackDistribution::fillProportionally;
  stack->spacing = 5;
  stack->addArrangedSubview(button);
  stack->addArrangedSubview(label);
  stack->layoutSubtreeIfNeeded();
  content.addSubview(stack);

  if (!selected) return;
  // The notch under the selected entry (on a white ground while a calibration runs).
  content.addSubview(std::make_shared<GUI::FilledTriangle>(makeRect(x + 49.5, 1, 21, 10.5),
                                                           platform::withAlpha(color(platform::NamedColor::windowFrameText), 0.3)));
  const platform::Rect notch = makeRect(x + 50, 0, 20, 10);
  // Without a calibration, the notch takes the window background, so it blends into the grid
  // below.
  if (!calibratingDisplayId) {
    content.addSubview(std::make_shared<GUI::FilledTriangle>(notch, color(platform::NamedColor::windowBackground)));
    return;
  }
  // During a calibration the notch is white, with an aqua-appearance triangle over it, so it looks
  // light even in dark mode.
  content.addSubview(std::make_shared<GUI::FilledTriangle>(notch, platform::Color::white()));
  auto light = std::make_shared<GUI::FilledTriangle>(
      notch, platform::resolveColor(platform::NamedColor::windowBackground, platform::AppearanceName::aqua));
  light->appearance = platform::AppearanceName::aqua;
  content.addSubview(light);
}

// Works from devices(), not from the strip list, and falls back to the first device. A dummy is
// shown through its live virtual display only when its isConnected setting is true and a display
// with that ID exists (ID 0 when it has none). An offline display gets only the information
// section, and a device that is neither kind gets no rows.
void DisplaysViewController::addDeviceRows(PaneGrid& build) {
  const auto& list = devices();
  if (list.empty()) return;
  std::shared_ptr<Device> shown = deviceWithTagNumber(selectedDeviceNumber);
  if (!shown) shown = list.front();
  std::shared_ptr<Display> display = std::dynamic_pointer_cast<Display>(shown);
  if (auto dummy = std::dynamic_pointer_cast<Dummy>(shown)) {
    const std::uint32_t id = dummy->virtualDisplay ? dummy->virtualDisplay->displayID() : 0;
    auto live = dummy->prefsBool(PrefKey::isConnected) ? displayWithID(id) : nullptr;
    if (!live) return addDisconnectedDummyRows(build, *dummy);
    display = live;
  }
  if (!display) return;
  addInformationSection(build, *display);
  if (!display->isOnline) return;
  auto& grid = *build.grid;
  const auto separator = color(platform::NamedColor::separator);
  build.height += GUI::addSeparatorRow(grid, separator, 6, 6);
  addConfigurationOverrideSection(build, *display);
  build.height += GUI::addSeparatorRow(grid, separator, 6, 6);
  addControlSettingsSection(build, *display);
}

// The static_cast relies on the caller passing a Dummy, which addDeviceRows checked with
// dynamic_pointer_cast.
void DisplaysViewController::addDisconnectedDummyRows(PaneGrid& build, const Device& dummy) {
  auto& grid = *build.grid;
  auto text = [&](const std::string& label, const std::string& value, bool small) {
    build.height += GUI::addTextRow(grid, {.label = label, .text = value, .small = small, .countLines = true});
  };
  const auto& virtualDummy = static_cast<const Dummy&>(dummy);
  std::string name = virtualDummy.displayedName();
  // When the shown name differs from the dummy's own, both appear, e.g. "Desk" and "Dummy 1" give
  // "Desk (Dummy 1)".
  if (name != virtualDummy.name()) name += " (" + virtualDummy.name() + ")";
  text("Name:", name, false);
  text("Type:", "Dummy display (disconnected)", false);
  // The disclosure flips the per-device showDisplayPrefDetails through "toggleDevicePreference:";
  // while it is off, no further rows are added.
  GUI::addDisclosureRow(build.height, build.sections, grid,
                        {.title = "Show detailed dummy information",
                         .key = PrefKey::showDisplayPrefDetails,
                         .tag = dummy.tagNumber,
                         .action = "toggleDevicePreference:"});
  if (!dummy.prefsBool(PrefKey::showDisplayPrefDetails)) return;
  char numbers[96];
  // snprintf truncates to the 96-byte buffer. %02X prints at least two hex digits: serial 5 gives
  // "05", 26 gives "1A". A missing UUID shows as empty text.
  std::snprintf(numbers, sizeof numbers, "Serial: %02X, vendor: %02X, tag: %lld", dummy.serial, kDummyVendorNumber,
                static_cast<long long>(dummy.tagNumber));
  text("Identifiers:", std::string(numbers) + "\nUUID: " + dummy.prefsString(PrefKey::virtualDisplayUUID).value_or(""),
       true);
  GUI::closeSection(build.height, build.sections, grid);
}

void DisplaysViewController::selectDevice(platform::Object* sender) {
  // Any view sender's tag becomes the selection; a sender that is not a view leaves the selection
  // as it was but still rebuilds.
  if (auto* view = dynamic_cast<platform::View*>(sender)) selectedDeviceNumber = view->tag;
  rebuildPane();
}

void DisplaysViewController::scrollDeviceSelector(platform::Object* sender) {
  auto* view = dynamic_cast<platform::View*>(sender);
  // A sender that is not a view scrolls by 0, which still clamps and animates to the current
  // position.
  scrollDeviceSelectorBy(static_cast<double>(view ? view->tag : 0) * kStripScrollStep);
}

void DisplaysViewController::scrollDeviceSelectorBy(double delta) {
  auto strip = deviceSelectorScrollerView;
  if (!strip) return;
  const platform::Rect bounds = strip->contentView()->bounds();
  const auto document = strip->documentView();
  const double documentWidth = document ? document->frame().size.width : 0;
  // The target is floored at 0, then capped at the document width minus the visible width.
  // Example: document 700, visible 500, origin 150, delta 120 gives 270, capped to 200.
  double x = bounds.origin.x + delta;
  if (x <= 0) x = 0;
  x = std::min(x, documentWidth - bounds.size.width);
  // scrollTo inside the group animates over kStripScrollDuration (0.25 s).
  platform::AnimationContext::runAnimationGroup([&](platform::AnimationContext& context) {
    context.duration = kStripScrollDuration;
    strip->scrollTo({x, bounds.origin.y});
  });
}

}  // namespace orvane
