// Foundation stand-in: a file's bytes read whole (Data(contentsOf:)) and
// written whole (Data.write(to:options:)), at a path of the simulated Mac.
// An atomic write goes to a temporary file beside the target and is then
// renamed over it, so the target holds either the old or the new bytes.
#pragma once

#include <optional>
#include <string>

#include "platform/core/property_list_file.h"
#include "platform/core/value.h"

namespace platform {

// The file's bytes; none when it cannot be read (missing, a folder, unreadable).
std::optional<Data> dataFromFile(const std::string& macPath);
// False when the file cannot be written; an atomic write that fails leaves
// the target as it was and no temporary file behind.
bool writeDataToFile(const Data& bytes, const std::string& macPath, WriteMode mode);

}  // namespace platform
