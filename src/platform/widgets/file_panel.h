// AppKit open- and save-panel stand-ins (NSOpenPanel, NSSavePanel): the
// configuration the app sets is recorded and runModal takes the person's
// answer (sim/widgets.h): OK with a path, OK with none, or Cancel; a session
// ended with no answer (the run ending while the panel is open) answers
// abort. The path is given standardized ("." and ".." resolved inside the
// simulated root); an empty one is none. The folder of a path a save panel
// answers exists afterwards (the person picked it or made it in the panel).
// An unscripted panel goes to the panel responder (the console's person, or
// a failing test); without one it is a fatal fault of the simulation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/modal_response.h"
#include "platform/widgets/object.h"

namespace platform {

class SavePanel : public Object {
 public:
  std::string kind() const override { return "savePanel"; }

  std::string title;
  std::string message;
  std::string prompt;
  std::string nameFieldStringValue;
  // The label beside the name field (a default one when empty).
  std::string nameFieldLabel;
  std::string directoryPath;
  std::vector<std::string> allowedContentTypes;
  bool canCreateDirectories = true;
  bool showsHiddenFiles = false;

  ModalResponse runModal();
  // The chosen path after OK (none after Cancel, an abort, or OK with nothing chosen).
  const std::optional<std::string>& path() const { return path_; }

 protected:
  std::optional<std::string> path_;
};

class OpenPanel : public SavePanel {
 public:
  std::string kind() const override { return "openPanel"; }
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  bool allowsMultipleSelection = false;
  bool resolvesAliases = true;
};

}  // namespace platform
