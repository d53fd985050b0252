// The Displays pane's checkboxes, disclosure buttons, radio buttons and
// pop-ups: each handler finds its setting from the sender (identifier, and
// the device in the tag), writes it, runs its follow-up and rebuilds the pane.
#include "base/packed_tag.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/status_menu.h"
#include "platform/widgets/popup_button.h"
#include "settings/displays_pane.h"

namespace orvane {
// The tag form stores through storeRadioTagOf and the selected-item form through
// storeSelectedTagOf; the pane is rebuilt in both cases.
void DisplaysViewController::saveIntFromSender(platform::Object* sender, IntSource source) {
  if (source == IntSource::tag)
    storeRadioTagOf(sender);
  else
    storeSelectedTagOf(sender);
  rebuildPane();
}

void DisplaysViewController::radioButton(platform::Object* sender) { saveIntFromSender(sender, IntSource::tag); }

void DisplaysViewController::popUpButton(platform::Object* sender) {
  saveIntFromSender(sender, IntSource::selectedItem);
}

void DisplaysViewController::toggle(platform::Object* sender, Lookup lookup, KeyForm keyForm, FollowUp followUp) {
  auto* button = dynamic_cast<platform::Button*>(sender);
  std::shared_ptr<Device> device;
  // Lookup::display finds the device only among displays and Lookup::anyDevice among all devices
  // by tag number, while Lookup::none looks nothing up.
  if (button && lookup == Lookup::display) device = displayWithTag(button->tag);
  if (button && lookup == Lookup::anyDevice) device = deviceWithTagNumber(button->tag);
  // Nothing is written unless the sender is a button and the lookup it asked for succeeded; the
  // pane is rebuilt either way.
  const bool found = button && (lookup == Lookup::none || device);
  if (found && button->identifier) {
    // A per-device key is built only when a device was found; with Lookup::none it falls back to
    // the identifier alone.
    const std::string key =
        keyForm == KeyForm::perDevice && device ? deviceKey(*button->identifier, *device) : *button->identifier;
    prefsToggle(key);
    // The follow-up gets a null display when no device was looked up or the device is no Display.
    runFollowUp(followUp, dynamic_cast<Display*>(device.get()));
  }
  rebuildPane();
}

void DisplaysViewController::toggleDisplayPreferenceWithSetupControllers(platform::Object* sender) {
  toggle(sender, Lookup::display, KeyForm::perDevice, FollowUp::setupControllers);
}

void DisplaysViewController::toggleDisplayAppPreferenceWithSetupControllers(platform::Object* sender) {
  toggle(sender, Lookup::display, KeyForm::identifier, FollowUp::setupControllers);
}

void DisplaysViewController::toggleDevicePreference(platform::Object* sender) {
  toggle(sender, Lookup::anyDevice, KeyForm::perDevice, FollowUp::none);
}

void DisplaysViewController::toggleDisplayPreference(platform::Object* sender) {
  toggle(sender, Lookup::display, KeyForm::perDevice, FollowUp::none);
}

void DisplaysViewController::toggleDevicePreferenceWithMenuUpdate(platform::Object* sender) {
  toggle(sender, Lookup::anyDevice, KeyForm::perDevice, FollowUp::menuUpdate);
}

void DisplaysViewController::toggleDisplayPreferenceWithMenuUpdate(platform::Object* sender) {
  toggle(sender, Lookup::display, KeyForm::perDevice, FollowUp::menuUpdate);
}

void DisplaysViewController::radioButtonDisplay(platform::Object* sender) {
  auto* view = dynamic_cast<platform::View*>(sender);
  if (view && view->identifier)
    if (auto display = displayWithTag(tagDevice(view->tag))) {
      prefs().set(deviceKey(*view->identifier, *display), tagValue(view->tag));
      updateMenu();
    }
  rebuildPane();
}

void DisplaysViewController::displayOnOffFunction(platform::Object* sender) {
  auto* popUp = dynamic_cast<platform::PopUpButton*>(sender);
  auto display = popUp ? displayWithTag(popUp->tag) : nullptr;
  // Without a display it returns before rebuilding or updating the menu.
  if (!display) return;
  // The item's tag is stored under the display's own key; with no item selected, nothing is
  // stored, yet the pane still rebuilds and the menu still updates.
  if (auto item = popUp->selectedItem()) prefs().set(display->prefsKey(PrefKey::displayOnOffFunction), item->tag);
  rebuildPane();
  updateMenu();
}

}  // namespace orvane
