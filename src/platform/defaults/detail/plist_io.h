// Reading and writing property-list files: the binary format with our own codec
// (binary_plist.h), XML on request with libplist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/property_list_file.h"
#include "platform/core/value.h"

namespace platform::plistio {

// The bounds of a property list that is read, far above any real settings or
// override file. A file larger than the size bound, or holding more objects
// than the objects bound, is refused as corrupt before it is parsed; within
// them, a value beyond a bound is left out on its own and the rest is read.
// Lists and dictionaries nest at most this deep.
inline constexpr std::size_t kMaxNestingDepth = 64;
// A file holds at most this many bytes; a larger one is not even read.
inline constexpr std::uint64_t kMaxFileBytes = 32ull << 20;
// Reading gives at most this many objects (keys, values, lists and
// dictionaries), counting an object as often as it is referred to: a binary
// file whose containers share their contents can name far more than it holds.
// It gives at most kMaxFileBytes of text and data, counted the same way.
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

// An entry of a property list that a read left out, the rest being read
// (where it was, as quoteForLog writes its keys, and why).
using LeftOut = LeftOutEntry;

// Where an entry is while a file is read, as a chain up to the root, put
// into words (LeftOut's `where`) only for an entry that is left out.
struct EntryPath {
  const EntryPath* parent = nullptr;
  std::optional<std::string_view> key;  // a dictionary's entry by its key
  std::uint64_t item = 0;               // else a list's item, or an entry without a key, counted from 1
  const char* noun = "item";

  std::string words() const;
};

// Reads a property list whose root is a dictionary; empty with `error` and
// `failure` set otherwise. The entries it could not take go to `leftOut`
// (when given).
std::optional<Dictionary> readDictionary(const std::string& path, std::string& error, ReadFailure& failure,
                                         const ReadLimits& limits = {}, std::vector<LeftOut>* leftOut = nullptr);
std::optional<Dictionary> readDictionary(const std::string& path, std::string& error);
// Writes atomically: a temporary file beside it, then a rename.
bool writeDictionary(const std::string& path, const Dictionary& dict, std::string& error);
// Writes property-list bytes the same way.
bool writeBytes(const std::string& path, const std::string& bytes, std::string& error);
// The two steps of that write: the bytes go to a new file beside `path`
// (made with O_EXCL | O_NOFOLLOW under a name nothing is at, so that a link
// there is never written through), whose path is answered (none, with `error`, when it cannot be written, and
// nothing left behind: a file too large for the process's limit is such a
// write); then that file replaces `path` (false, and the file removed, when
// it cannot). Until then `path` keeps what it held. The first write beside a
// path in a process removes what earlier processes left there.
std::optional<std::string> writeAside(const std::string& path, const std::string& bytes, std::string& error);
// Removes the temporary files beside `path` that a write of an earlier
// process left (one that ended between its two steps): those named for a
// process that no longer runs.
void removeStaleTemporaries(const std::string& path);
bool moveIntoPlace(const std::string& aside, const std::string& path, std::string& error);

// Whether `read`, a value read from a file, is what writing `stored` meant:
// text as valid UTF-8 (see toBinary), not a number as not a number, and
// every other value as it is, inside lists and dictionaries alike.
bool readsBackAs(const Value& read, const Value& stored);
// The keys of `stored` whose values a file read back as `read` does not hold
// (the key missing, or its value not what was meant), in key order.
std::vector<std::string> keysNotReadBack(const Dictionary& read, const Dictionary& stored);

// Which bound of a read a property list would pass: the file's own size, the
// objects it holds or expands to, the bytes of text and data it expands to
// once every shared one is counted at each use, or the nesting depth.
enum class Bound { none, fileSize, objects, textBytes, depth, malformed };
// The bound a read of `bytes` (a binary property list, as toBinary makes it)
// would refuse it for, with the reader's words in `error`; none when a read
// with `limits` takes it whole.
Bound boundPassed(const std::string& bytes, const ReadLimits& limits, std::string& error);
// Serialises to binary plist bytes. Text (keys and strings) is written as
// valid UTF-8: a byte outside a well-formed sequence becomes U+FFFD; U+0000
// is kept.
std::string toBinary(const Dictionary& dict);
// Serialises to XML property-list text, valid UTF-8 the same way, every
// integer as it is. XML holds a date in whole seconds within the years 1000
// to 9999 (one beyond them is written at the nearest end of that range), and
// no U+0000 (text is cut there).
std::string toXML(const Dictionary& dict);
// Parses binary or XML property-list bytes whose root is a dictionary; the
// entries it could not take (beyond a bound, or of a kind the store does not
// hold) go to `leftOut` (when given), and the rest is read.
std::optional<Dictionary> fromBytes(const std::string& bytes, std::string& error, const ReadLimits& limits = {},
                                    std::vector<LeftOut>* leftOut = nullptr);

// `text` for a log line: valid UTF-8 in double quotes, with a quote, a
// backslash and every control character (U+0000 among them) escaped.
std::string quoteForLog(std::string_view text);
// `value` for a log line: text as quoteForLog writes it, a number, true or
// false as it is, and another kind by its name ("a list", "a dictionary",
// "data", "a date").
std::string valueForLog(const Value& value);

inline std::string EntryPath::words() const {
  std::string step = key ? quoteForLog(*key) : std::string(noun) + " " + std::to_string(item);
  return parent && (parent->key || parent->item) ? parent->words() + " > " + step : step;
}

}  // namespace platform::plistio
