// Reading and writing property-list files (binary format, XML on request) with libplist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace platform::plistio {

// The bounds of a property list that is read, far above any real settings or
// override file. A file beyond one is refused as corrupt before it is parsed.
// Lists and dictionaries nest at most this deep.
inline constexpr std::size_t kMaxNestingDepth = 64;
// A file holds at most this many bytes; a larger one is not even read.
inline constexpr std::uint64_t kMaxFileBytes = 32ull << 20;
// Reading gives at most this many objects (keys, values, lists and
// dictionaries), counting an object as often as it is referred to: a binary
// file whose containers share their contents can name far more than it holds.
inline constexpr std::uint64_t kMaxObjects = 1'000'000;

// The bounds a read applies (tests may narrow them).
struct ReadLimits {
  std::uint64_t maxFileBytes = kMaxFileBytes;
  std::uint64_t maxObjects = kMaxObjects;
};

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
std::optional<Dictionary> readDictionary(const std::string& path, std::string& error, ReadFailure& failure,
                                         const ReadLimits& limits = {});
std::optional<Dictionary> readDictionary(const std::string& path, std::string& error);
// Writes atomically: a temporary file beside it, then a rename.
bool writeDictionary(const std::string& path, const Dictionary& dict, std::string& error);
// Writes property-list bytes the same way.
bool writeBytes(const std::string& path, const std::string& bytes, std::string& error);
// The two steps of that write: the bytes go to a new file beside `path`,
// whose path is answered (none, with `error`, when it cannot be written);
// then that file replaces `path` (false, and the file removed, when it cannot).
// Until then `path` keeps what it held.
std::optional<std::string> writeAside(const std::string& path, const std::string& bytes, std::string& error);
bool moveIntoPlace(const std::string& aside, const std::string& path, std::string& error);

// The file keeps a date to the microsecond, and its reader drops what is
// finer than that: a date reads back within this much of the one written.
inline constexpr double kDatePrecisionSeconds = 2e-6;
// Whether `read`, a value read from a file, is what writing `stored` meant:
// text as valid UTF-8 (see toBinary), a date as the file keeps it, not a
// number as not a number, and every other value as it is, inside lists and
// dictionaries alike.
bool readsBackAs(const Value& read, const Value& stored);
// The keys of `stored` whose values a file read back as `read` does not hold
// (the key missing, or its value not what was meant), in key order.
std::vector<std::string> keysNotReadBack(const Dictionary& read, const Dictionary& stored);

// Which bound of a read a property list would pass.
enum class Bound { none, fileBytes, objects, depth, malformed };
// The bound a read of `bytes` (a binary property list, as toBinary makes it)
// would refuse it for, with the reader's words in `error`; none when a read
// with `limits` takes it whole.
Bound boundPassed(const std::string& bytes, const ReadLimits& limits, std::string& error);
// Serialises to binary plist bytes. Text (keys and strings) is written as
// valid UTF-8: a byte outside a well-formed sequence becomes U+FFFD. A date
// beyond the format's 32-bit seconds is written at the nearest end of its range.
std::string toBinary(const Dictionary& dict);
// Serialises to XML property-list text, the same way.
std::string toXML(const Dictionary& dict);
// Parses binary or XML property-list bytes whose root is a dictionary.
std::optional<Dictionary> fromBytes(const std::string& bytes, std::string& error, const ReadLimits& limits = {});

}  // namespace platform::plistio
