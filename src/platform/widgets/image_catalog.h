// Image-lookup stand-in (NSImage systemSymbolName: and imageNamed:): the
// system's symbol catalogue, which exists from macOS 11 on (the simulated OS
// version is the machine's), and the app's asset catalogue with each image's
// pixel size. The symbol names are the platform's data file, compiled in and
// read once; the app loads its asset list (a data file of its own) at start.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/image.h"

namespace platform {

// The system symbol of that name; none before macOS 11 or when the system has no such symbol.
std::optional<Image> systemSymbolImage(const std::string& name, const std::string& accessibilityDescription = "");
// Whether the system knows the symbol (whatever the OS version).
bool systemSymbolExists(const std::string& name);

// Loads the app's asset catalogue from text, one image a line: "name width
// height" ('#' starts a comment). Replaces any earlier catalogue; false, with
// the line logged, when a line is malformed (the good lines are kept).
bool loadAssetCatalog(const std::string& text);
// The asset of that name with its size; none when the catalogue has none.
std::optional<Image> imageNamed(const std::string& name);

}  // namespace platform
