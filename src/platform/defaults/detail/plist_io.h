// Reading and writing property-list files (binary format, XML on request) with libplist.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/core/value.h"

namespace platform::plistio {

// Lists and dictionaries nest at most this deep in a property list that is read;
// deeper ones are refused as corrupt before anything walks them.
inline constexpr std::size_t kMaxNestingDepth = 64;

// Why a file gave no dictionary.
enum class ReadFailure {
  none,
  missing,         // there is no file
  notRegularFile,  // a folder, a FIFO, a device (or a link to one): never opened for reading
  unreadable,      // a file that cannot be opened or read (permissions, I/O)
  corrupt,         // read, but not a property list with a dictionary at its root
};

// Reads a property list whose root is a dictionary; empty with `error` and
// `failure` set otherwise.
std::optional<Dictionary> readDictionary(const std::string& path, std::string& error, ReadFailure& failure);
std::optional<Dictionary> readDictionary(const std::string& path, std::string& error);
// Writes atomically: a temporary file beside it, then a rename.
bool writeDictionary(const std::string& path, const Dictionary& dict, std::string& error);
// Serialises to binary plist bytes.
std::string toBinary(const Dictionary& dict);
// Serialises to XML property-list text.
std::string toXML(const Dictionary& dict);
// Parses binary or XML property-list bytes whose root is a dictionary.
std::optional<Dictionary> fromBytes(const std::string& bytes, std::string& error);

}  // namespace platform::plistio
