// The shortcut rows of the Keyboard pane, in pane order.
#include "settings/keyboard_pane.h"

namespace orvane {

// Built on the first call and kept as a function-local static, so every rebuild reuses the same
// rows; C++ guarantees a single initialization even when first calls are concurrent.
const std::vector<KeyboardRow>& videoShortcutRows() {
  // Thirteen rows under one category, which appears only on the first row. The last row sets
  // separatorAfter, so a separator follows the reset row before rebuildPane adds the input
  // shortcuts.
  static const std::vector<KeyboardRow> rows = {
      {"Custom shortcuts - video:", "Increase brightness", ShortcutName::brightnessUp},
      {"", "Decrease brightness", ShortcutName::brightnessDown},
      {"", "Increase brightness - fine scale", ShortcutName::brightnessFineUp},
      {"", "Decrease brightness - fine scale", ShortcutName::brightnessFineDown},
      {"", "Increase contrast", ShortcutName::contrastUp},
      {"", "Decrease contrast", ShortcutName::contrastsDown},
      {"", "Increase contrast - fine scale", ShortcutName::contrastFineUp},
      {"", "Decrease contrast - fine scale", ShortcutName::contrastFineDown},
      {"", "Increase gamma", ShortcutName::gammaUp},
      {"", "Decrease gamma", ShortcutName::gammaDown},
      {"", "Change color temperature towards warm", ShortcutName::temperatureUp},
      {"", "Change color temperature towards cold", ShortcutName::temperatureDown},
      {"", "Reset software adjustments", ShortcutName::resetDisplayController, true},
  };
  // Returned by reference; the vector lives for the rest of the program, so callers never hold a
  // dangling list.
  return rows;
}

// Two groups in one list. The Mute row ends the audio group with a separator, and the resolution
// steps open the Display mode group. No separator follows them, because rebuildPane places its
// help note next.
const std::vector<KeyboardRow>& audioAndResolutionStepShortcutRows() {
  // Rows given three values keep the default separatorAfter of false; a fourth value of true asks
  // addShortcutRow for a separator after that row.
  static const std::vector<KeyboardRow> rows = {
      {"Audio control:", "Increase volume (DDC)", ShortcutName::volumeUp},
      {"", "Decrease volume (DDC)", ShortcutName::volumeDown},
      {"", "Increase volume (DDC) - fine scale", ShortcutName::volumeFineUp},
      {"", "Decrease volume (DDC) - fine scale", ShortcutName::volumeFineDown},
      {"", "Mute (DDC)", ShortcutName::mute, true},
      {"Display mode:", "Increase resolution or magnification", ShortcutName::resolutionUp},
      {"", "Decrease resolution or magnification", ShortcutName::resolutionDown},
  };
  return rows;
}

// Opens with an empty category because these rows continue the Display mode group begun at the end
// of the previous list, after the note that rebuildPane inserts between them.
const std::vector<KeyboardRow>& modeAndRotationShortcutRows() {
  // Seventeen rows; separators close the mode, favourites and miscellaneous groups. The last
  // rotation row has none, since rebuildPane follows it with the rotation disclosure and then a
  // separator.
  static const std::vector<KeyboardRow> rows = {
      {"", "Toggle HiDPI resolution for display", ShortcutName::toggleLowResolution},
      {"", "Toggle HDR for display", ShortcutName::toggleHDR},
      {"", "Set default resolution", ShortcutName::resolutionDefault},
      {"", "Set native resolution", ShortcutName::resolutionNative},
      {"", "Set native halved HiDPI resolution (if available)", ShortcutName::resolutionNativeHiDPI},
      {"", "Undo/redo last mode change", ShortcutName::resolutionPrevious, true},
      {"Resolution favorites:", "Apply resolution favorite 1", ShortcutName::resolutionFavorite1},
      {"", "Apply resolution favorite 2", ShortcutName::resolutionFavorite2},
      {"", "Apply resolution favorite 3", ShortcutName::resolutionFavorite3},
      {"", "Apply resolution favorite 4", ShortcutName::resolutionFavorite4},
      {"", "Apply resolution favorite 5", ShortcutName::resolutionFavorite5, true},
      {"Display miscellaneous:", "Set display as main screen", ShortcutName::setMainScreen},
      {"", "Swap identical displays", ShortcutName::swapIdenticalDisplays, true},
      {"Rotation:", "No screen rotation", ShortcutName::rotate0},
      {"", "Rotate screen by 90°", ShortcutName::rotate90},
      {"", "Rotate screen by 180°", ShortcutName::rotate180},
      {"", "Rotate screen by 270°", ShortcutName::rotate270},
  };
  return rows;
}

// Thirty-eight rows in seven groups, from display connection to quitting the app, placed last in
// the pane.
const std::vector<KeyboardRow>& connectionToApplicationShortcutRows() {
  // The stream and picture-in-picture groups repeat labels such as Toggle cropping, but each row
  // has its own ShortcutName, which is what its recorder is made from. The final quit row has no
  // separatorAfter, so nothing follows it before finishRebuild.
  static const std::vector<KeyboardRow> rows = {
      {"Display connection:", "Disconnect display", ShortcutName::disconnectDisplayWithMouse},
      {"", "Connect all displays", ShortcutName::connectAllDisplays},
      {"", "Disconnect all displays except main", ShortcutName::disconnectAllDisplaysButMain, true},
      {"DDC power:", "Turn display off", ShortcutName::powerOff},
      {"", "Turn backlight on", ShortcutName::backlightOn},
      {"", "Turn backlight off", ShortcutName::backlightOff, true},
      {"Dummy management:", "Disconnect dummy (if not associated)", ShortcutName::disconnectDummyWithMouse},
      {"", "Reconnect dummy", ShortcutName::reconnectDummyWithMouse},
      {"", "Disconnect all disassociated dummies", ShortcutName::disconnectAllDummies},
      {"", "Connect all disassociated dummies", ShortcutName::connectAllDummies},
      {"", "Reconnect connected dummies", ShortcutName::reconnectConnectedDummies, true},
      {"Full screen stream:", "Stop all full screen streams", ShortcutName::stopAllStreaming},
      {"", "Hide all full screen streams", ShortcutName::toggleHideAllStreaming},
      {"", "Pause all streams (affects PIP as well)", ShortcutName::togglePauseStreaming},
      {"", "Toggle cropping", ShortcutName::streamPartialToggle},
      {"", "Crop origin X - increase", ShortcutName::streamPartialOriginXUp},
      {"", "Crop origin X - decrease", ShortcutName::streamPartialOriginXDown},
      {"", "Crop origin Y - increase", ShortcutName::streamPartialOriginYUp},
      {"", "Crop origin Y - decrease", ShortcutName::streamPartialOriginYDown},
      {"", "Crop area width - increase", ShortcutName::streamPartialWidthUp},
      {"", "Crop area width - decrease", ShortcutName::streamPartialWidthDown},
      {"", "Crop area height - increase", ShortcutName::streamPartialHeightUp},
      {"", "Crop area height - decrease", ShortcutName::streamPartialHeightDown, true},
      {"Picture in picture:", "Start/Stop PIP window", ShortcutName::startStopPIPWindow},
      {"", "Toggle cropping", ShortcutName::pipPartialToggle},
      {"", "Crop origin X - increase", ShortcutName::pipPartialOriginXUp},
      {"", "Crop origin X - decrease", ShortcutName::pipPartialOriginXDown},
      {"", "Crop origin Y - increase", ShortcutName::pipPartialOriginYUp},
      {"", "Crop origin Y - decrease", ShortcutName::pipPartialOriginYDown},
      {"", "Crop area width - increase", ShortcutName::pipPartialWidthUp},
      {"", "Crop area width - decrease", ShortcutName::pipPartialWidthDown},
      {"", "Crop area height - increase", ShortcutName::pipPartialHeightUp},
      {"", "Crop area height - decrease", ShortcutName::pipPartialHeightDown, true},
      {"Night Shift / True Tone:", "Increase Night Shift effect", ShortcutName::blueLightUp},
      {"", "Decrease Night Shift effect", ShortcutName::blueLightDown},
      {"", "Toggle Night Shift", ShortcutName::toggleBlueLight},
      {"", "Toggle True Tone", ShortcutName::toggleTrueTone, true},
      {"Application:", "Quit the app", ShortcutName::quitApp},
  };
  return rows;
}

}  // namespace orvane
