// Foundation stand-in: a file's bytes read whole (Data(contentsOf:)) and
// written whole (Data.write(to:options:)), at a path of the simulated Mac.
// An atomic write goes to a temporary file beside the target and is then
// renamed over it, so the target holds either the old or the new bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/core/property_list_file.h"
#include "platform/core/value.h"

namespace platform {

// The file's bytes; none when it cannot be read (missing, a folder, unreadable,
// or reached through a symbolic link that leads outside the simulated root).
std::optional<Data> dataFromFile(const std::string& macPath);
// The same for a file that may hold at most `maxBytes`: none for a larger one,
// which is refused after reading at most `maxBytes` + 1 of its bytes.
std::optional<Data> dataFromFile(const std::string& macPath, std::size_t maxBytes);
// False when the file cannot be written; an atomic write that fails leaves
// the target as it was and no temporary file behind.
bool writeDataToFile(const Data& bytes, const std::string& macPath, WriteMode mode);

}  // namespace platform
