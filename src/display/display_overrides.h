// Display override files: per-model edits staged in the settings (with undo
// copies, so they can be cancelled) and installed as property lists in the
// system's display-override folder by one administrator shell command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/display_resolution.h"
#include "platform/core/value.h"

namespace orvane {

class Display;

class DisplayOverrides {
 public:
  // Copies the model's override settings into their undo copies before the
  // first pending edit; does nothing while edits are pending.
  static void prepareChange(const Display& display);
  // Puts the undo copies back; false when nothing was pending.
  static bool revertPendingChanges(const Display& display);
  // Drops the undo copies; false when nothing was pending.
  static bool commitPendingChanges(const Display& display);
  // Reverts every model's pending edits.
  static void cancelPendingChanges();
  // Writes every enabled model's override file and installs them all with
  // one administrator command; commits on success, keeps everything pending
  // otherwise. The three steps below, one after the other, on the calling thread.
  static void applyOverrides();

  // What one apply installs, made from the override-capable displays present
  // when it was prepared. It refers to no display and no setting, so the
  // installing step may run on any thread.
  struct Installation {
    struct File {
      platform::Dictionary dictionary;
      std::string temporaryPath;  // written here first, then moved into place by the command
    };
    std::vector<File> files;
    std::string command;                   // the administrator shell command
    std::vector<std::string> overrideIds;  // the models committed after a successful install
    std::optional<std::string> fault;      // why it cannot be installed; none when it can
  };
  // The first step (main thread): the property lists and the command, from
  // the override settings of the override-capable displays present now.
  static Installation prepareInstallation();
  // The second step (any thread; it may wait for the credentials prompt):
  // writes the files and runs the command. None on success, else the error.
  static std::optional<platform::Dictionary> install(const Installation& installation);
  // The last step (main thread): on success logs, commits the installation's
  // models, clears the app-wide pending mark and stores the boot ID; on
  // failure logs the error and changes no setting.
  static void finishInstallation(const Installation& installation, const std::optional<platform::Dictionary>& error);

  // The text that names the current system start ("overrideSettingsLastChangedBootID"):
  // the boot time's description, or the distant past's when it cannot be read.
  static std::string currentBootID();

  // The folder of a vendor's override files and the file of a model.
  static std::string overrideFolder(std::uint32_t vendor);
  static std::string overrideFileName(std::uint32_t model);
  // The scaled sizes between the bounds, for a native size (32-bit float arithmetic).
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> scaledResolutionLadder(
      std::int64_t nativeWidth, std::int64_t nativeHeight, std::int64_t minWidth, std::int64_t minHeight,
      std::int64_t maxWidth, std::int64_t maxHeight, bool enable16K);
  // The sizes of the "overrideManualResolutions" setting: a list of texts
  // "WIDTH,HEIGHT" in whole positive numbers, in their order. An entry that is
  // not such a text is skipped; a list holding anything but texts, or a value
  // that is no list, gives none.
  static std::vector<std::pair<std::int64_t, std::int64_t>> manualResolutions(const platform::Value& stored);
  // The override dictionary of a display's model. It holds
  // kScaleResolutionsKey when it adds scaled resolutions.
  static platform::Dictionary overrideDictionary(const Display& display);
  static constexpr char kScaleResolutionsKey[] = "scale-resolutions";
};

}  // namespace orvane
