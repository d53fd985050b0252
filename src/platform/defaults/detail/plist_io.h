// Reading and writing property-list files (binary format) with libplist.
#pragma once

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace platform::plistio {

// Reads a property list whose root is a dictionary; empty with `error` set when
// the file is not a valid property list.
std::optional<Dictionary> readDictionary(const std::string& path, std::string& error);
// Writes atomically: a temporary file beside it, then a rename.
bool writeDictionary(const std::string& path, const Dictionary& dict, std::string& error);
// Serialises to binary plist bytes.
std::string toBinary(const Dictionary& dict);
std::optional<Dictionary> fromBytes(const std::string& bytes, std::string& error);

}  // namespace platform::plistio
