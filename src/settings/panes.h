// The settings panes that start-up and the reconfiguration pass reach.
#pragma once

#include <memory>

#include "platform/widgets/view_controller.h"

namespace orvane {

// Each pane is created on first use from the "Main" storyboard; empty when it
// gives no such scene.
std::shared_ptr<platform::ViewController> generalPane();
std::shared_ptr<platform::ViewController> displaysPane();
std::shared_ptr<platform::ViewController> keyboardPane();

// Rebuilds the Displays pane from the device list and the settings.
void rebuildDisplaysPane();
// Rebuilds the Keyboard pane from the settings.
void rebuildKeyboardPane();
// Rebuilds every pane that exists.
void refreshSettingsPanes();
// Forgets the panes (a fresh start).
void resetSettingsPanes();

}  // namespace orvane
