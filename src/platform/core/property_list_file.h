// Foundation stand-in: writing a dictionary to a file as an XML property list
// (NSDictionary's write(toFile:atomically:)), at a path of the simulated Mac.
#pragma once

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace platform {

// Whether the write goes to a temporary file first and is then renamed into place.
enum class WriteMode { direct, atomically };

// False when the file cannot be written.
bool writeDictionaryToFile(const Dictionary& dictionary, const std::string& macPath, WriteMode mode);
// The dictionary of a property-list file (XML or binary); empty when unreadable.
std::optional<Dictionary> dictionaryFromFile(const std::string& macPath);

}  // namespace platform
