// The six settings panes and their lifetime. Each pane controller is made
// once, on first use, from its scene of the "Main" storyboard (without
// loading its view); it stays empty when the storyboard gives no scene of the
// pane's class. A pane's view loads, and so builds the pane, when it is first
// laid out or shown.
#pragma once

#include <memory>

#include "platform/widgets/storyboard.h"

namespace orvane {

class AboutViewController;
class AdvancedViewController;
class AppMenuViewController;
class DisplaysViewController;
class GeneralViewController;
class KeyboardViewController;

std::shared_ptr<GeneralViewController> generalPane();
std::shared_ptr<DisplaysViewController> displaysPane();
std::shared_ptr<AppMenuViewController> appMenuPane();
std::shared_ptr<KeyboardViewController> keyboardPane();
std::shared_ptr<AdvancedViewController> advancedPane();
std::shared_ptr<AboutViewController> aboutPane();

// The storyboard the panes come from (set at launch).
extern std::shared_ptr<platform::Storyboard> mainStoryboard;

// True until the panes are first laid out together (the first showing of the window).
extern bool settingsPanesNeedLayout;

// Rebuilds every pane but About, in toolbar order, making missing controllers
// (a pane whose view is not loaded builds nothing).
void refreshSettingsPanes();
// Lays out the General pane's view now (loading it, and so building the
// pane, the first time); unless `generalOnly`, then every other pane's too.
void layoutSettingsPanes(bool generalOnly);

// Forgets the panes, the window and the layout flag (a fresh start).
void resetSettingsPanes();

}  // namespace orvane
