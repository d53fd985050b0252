/*
 * Registers one storyboard factory per settings pane. Each factory makes the pane controller and
 * gives it a loader that builds the pane's view on demand, setting the pane's outlets as it goes.
 * The grid panes get a view holding a scroll view whose document view the pane fills later. The
 * Displays pane adds a second scroll view for its device strip, and the About pane gets centred
 * labels and borderless link buttons.
 */
#include "resources/main_scenes.h"

#include <functional>

#include "platform/widgets/storyboard.h"
#include "settings/about_pane.h"
#include "settings/advanced_pane.h"
#include "settings/app_menu_pane.h"
#include "settings/displays_pane.h"
#include "settings/general_pane.h"
#include "settings/keyboard_pane.h"
#include "settings/panes.h"
#include "ui/gui_constants.h"

namespace orvane {
namespace {

using platform::makeRect;

constexpr char kStoryboard[] = "Main";
// The grid panes' views; the Displays pane is as wide as its device strip needs.
constexpr double kPaneHeight = 540;
constexpr double kAboutHeight = 258;

// The loader is handed the pane as a PaneViewController. The static_cast holds because each loader
// is installed only on the Pane object made beside it.
template <class Pane>
void registerPane(const char* identifier, std::function<std::shared_ptr<platform::View>(Pane&)> build) {
  // The factory captures its own copy of build, so every pane it makes gets a loader of its own.
  // Registering again at each launch replaces nothing the pane keeps.
  platform::Storyboard::registerScene(kStoryboard, identifier, [build] {
    auto pane = std::make_shared<Pane>();
    pane->setSceneLoader([build](PaneViewController& loading) { return build(static_cast<Pane&>(loading)); });
    return pane;
  });
}

// A pane's view filled by a scroll view whose document view receives the grid.
std::shared_ptr<platform::View> scrollingPane(PaneViewController& pane, double width, double height) {
  // The outer view, the scroll view and the document view all start at the pane's size. The pane
  // grows the document view when it fills the grid.
  auto view = std::make_shared<platform::View>(makeRect(0, 0, width, height));
  auto scroll = std::make_shared<platform::ScrollView>(makeRect(0, 0, width, height));
  scroll->hasVerticalScroller = true;
  scroll->autohidesScrollers = true;
  auto document = std::make_shared<platform::View>(makeRect(0, 0, width, height));
  scroll->setDocumentView(document);
  view->addSubview(scroll);
  // Outlets the pane uses to reach the grid it fills and the scroller around it.
  pane.scrollerView = scroll;
  pane.scrolledView = document;
  return view;
}

std::shared_ptr<platform::TextField> centredLabel(double y, double height, const platform::Font& font) {
  auto label = platform::TextField::labelWithString("");
  // Spans the whole document width so that centre alignment centres the text in the pane.
  label->setFrame(makeRect(0, y, GUI::paneDocumentWidth, height));
  label->alignment = platform::TextAlignment::center;
  label->font = font;
  return label;
}

std::shared_ptr<platform::Button> link(const std::string& title, const char* action, double x, double y) {
  auto button = platform::Button::push(title, action);
  button->isBordered = false;
  // The width is the title's text width plus 28 points of padding: a title 72 points wide gives a
  // button 100 wide and 20 high.
  button->setFrame(makeRect(x, y, button->font.sizeOf(title).width + 28, 20));
  return button;
}

}  // namespace

void registerMainScenes() {
  registerPane<GeneralViewController>("general", [](GeneralViewController& pane) {
    auto view = scrollingPane(pane, GUI::paneDocumentWidth, GeneralViewController::kHeightWithoutPrivacy);
    // Pins the view's height to the General pane's height without its privacy section. The pane
    // keeps this view and anchor as its heightConstraint outlet.
    view->addConstraint(platform::LayoutAnchor::height, GeneralViewController::kHeightWithoutPrivacy);
    pane.heightConstraint = {view, platform::LayoutAnchor::height};
    return view;
  });
  registerPane<DisplaysViewController>("displays", [](DisplaysViewController& pane) {
    // The device strip above the grid's scroll view.
    const double strip = DisplaysViewController::kStripHeight;
    auto view = scrollingPane(pane, GUI::displaysPaneMinWidth, kPaneHeight);
    // The view grows by the strip's height, while the grid's scroll view keeps kPaneHeight from
    // the bottom. This leaves room for the strip at y = kPaneHeight.
    view->setFrameSize({GUI::displaysPaneMinWidth, kPaneHeight + strip});
    auto selector = std::make_shared<platform::ScrollView>(makeRect(0, kPaneHeight, GUI::displaysPaneMinWidth, strip));
    auto document = std::make_shared<platform::View>(makeRect(0, 0, GUI::displaysPaneMinWidth, strip));
    selector->setDocumentView(document);
    view->addSubview(selector);
    pane.deviceSelectorScrollerView = selector;
    pane.deviceSelectorScrolledView = document;
    return view;
  });
  registerPane<AppMenuViewController>("appMenu", [](AppMenuViewController& pane) {
    return scrollingPane(pane, GUI::paneDocumentWidth, kPaneHeight);
  });
  registerPane<KeyboardViewController>("keyboard", [](KeyboardViewController& pane) {
    return scrollingPane(pane, GUI::paneDocumentWidth, kPaneHeight);
  });
  registerPane<AdvancedViewController>("advanced", [](AdvancedViewController& pane) {
    return scrollingPane(pane, GUI::paneDocumentWidth, kPaneHeight);
  });
  registerPane<AboutViewController>("about", [](AboutViewController& pane) {
    auto view = std::make_shared<platform::View>(makeRect(0, 0, GUI::paneDocumentWidth, kAboutHeight));
    pane.appLabel = centredLabel(180, 30, platform::Font::boldSystemFont(24));
    pane.versionLabel = centredLabel(150, 18, platform::Font::systemFont());
    pane.copyrightLabel = centredLabel(126, 18, platform::Font::systemFont(platform::Font::smallSystemFontSize));
    pane.urlLabel = link("", "openWebPage:", 0, 92);
    // link() sized the button for its empty title, giving a width of 28. The frame is reset to the
    // full pane width because the address title arrives only when the labels are filled.
    pane.urlLabel->setFrame(makeRect(0, 92, GUI::paneDocumentWidth, 20));
    pane.urlLabel->alignment = platform::TextAlignment::center;
    for (auto& label : {pane.appLabel, pane.versionLabel, pane.copyrightLabel}) view->addSubview(label);
    view->addSubview(pane.urlLabel);
    // The two links sit on either side of the centre: one starts 150 points left of it, the other
    // 10 points right of it.
    view->addSubview(link("License Terms", "openLicenseTerms:", GUI::paneDocumentWidth / 2 - 150, 40));
    view->addSubview(link("Privacy Policy", "openPrivacyPolicy:", GUI::paneDocumentWidth / 2 + 10, 40));
    return view;
  });
}

}  // namespace orvane
