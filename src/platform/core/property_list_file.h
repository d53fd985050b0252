// Foundation stand-in: writing a dictionary to a file as an XML property list
// (NSDictionary's write(toFile:atomically:)), at a path of the simulated Mac.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/value.h"

namespace platform {

// Whether the write goes to a temporary file first and is then renamed into place.
enum class WriteMode { direct, atomically };

// False when the file cannot be written.
bool writeDictionaryToFile(const Dictionary& dictionary, const std::string& macPath, WriteMode mode);

// An entry of a property list that a read left out, the rest being read:
// where it was (the keys and list items that lead to it, quoted as a log line
// quotes them, joined by " > ") and why it could not be taken (nested too
// deep, expanding past the reader's bounds, a kind of value a dictionary of
// settings does not hold).
struct LeftOutEntry {
  std::string where;
  std::string why;
};

// The dictionary of a property-list file (XML or binary); empty when
// unreadable. The entries it could not take go to `leftOut` (when given).
std::optional<Dictionary> dictionaryFromFile(const std::string& macPath, std::vector<LeftOutEntry>* leftOut = nullptr);

// Why a property-list file gave no dictionary.
enum class PropertyListFailure {
  missing,     // there is no file
  unreadable,  // not a regular file, or one that cannot be opened or read
  corrupt,     // read, but not a property list with a dictionary at its root (or beyond the reader's bounds)
};
struct PropertyListError {
  PropertyListFailure failure = PropertyListFailure::corrupt;
  std::string why;
};

// The dictionary of a property-list file under the simulated home (a path
// relative to it, such as "Library/Preferences/x.plist"), read as the settings
// store reads its own, within the same bounds of size, objects and depth; or
// why not. A file reached through a symbolic link that leads outside the
// home is unreadable.
Result<Dictionary, PropertyListError> dictionaryFromHomeFile(const std::string& relativePath);

}  // namespace platform
