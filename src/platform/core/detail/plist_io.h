// Reading and writing property-list files: the binary format with our own codec
// (binary_plist.h), XML on request with libplist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/detail/held_folder.h"
#include "platform/core/paths.h"
#include "platform/core/property_list_file.h"
#include "platform/core/result.h"
#include "platform/core/value.h"

namespace platform::core_detail {
struct Reached;    // detail/home_folder.h
class AsideFile;   // detail/store_file.h
}

namespace platform::core_detail::plistio {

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
  // How the reason for a value of a kind the reading store does not hold (a
  // UID, a null) ends: it names whose file it is.
  std::string_view notHeld = "which settings do not hold";
};

// Why a file gave no dictionary.
enum class ReadFailure {
  missing,         // there is no file
  notRegularFile,  // a folder, a FIFO, a socket, a device (or a link to one): never opened for reading
  lockFile,        // the lock file that holds the home (or a link to it): never opened
  unreadable,      // a file that cannot be opened or read (permissions, I/O)
  corrupt,         // read, but not a property list with a dictionary at its root
};

// An entry of a property list that a read left out, the rest being read
// (where it was, as quoteForLog writes its keys, and why).
using LeftOut = LeftOutEntry;

// Objects of a binary property list as the file holds them, for entries
// kept on disk without being read: an object shared by several references
// is one object here too, so writing them back takes no more of a file than
// they took of the one they were read from. Held flat, without an
// allocation of its own for each object.
struct RawObjects {
  struct Object {
    // In `bytes`: a scalar's bytes as the file holds them (its marker, a
    // length after it, its contents); a list's, a set's or a dictionary's
    // marker byte alone, its length being that of its contents.
    std::uint64_t bytesAt = 0, bytesLength = 0;
    // In `contents`: a container's objects (a list's items; a dictionary's
    // keys, then its values), each a place in `objects`.
    std::uint64_t contentsAt = 0, contentsLength = 0;
    bool container = false;
  };
  std::vector<Object> objects;
  std::string bytes;
  std::vector<std::uint32_t> contents;

  std::string_view bytesOf(const Object& o) const {
    return std::string_view(bytes).substr(static_cast<std::size_t>(o.bytesAt), static_cast<std::size_t>(o.bytesLength));
  }
  std::uint32_t contentOf(const Object& o, std::uint64_t i) const {
    return contents[static_cast<std::size_t>(o.contentsAt + i)];
  }
};

// An entry of a file's root dictionary that a read did not take whole (its
// value, or something inside it, was left out, or its key is not text or
// repeats one), kept as the file holds it so that a write can put it back
// unchanged: objects of a binary file, or the text of an XML one. Of an XML
// file that keeps such entries, and so is written back as XML, an entry read
// whole whose value XML would not write back as it was read (a date before
// the year 1000) is kept as its text as well, which stands for that value.
struct KeptEntry {
  std::optional<std::string> key;  // the key's text as read; none for a key that is not text
  std::shared_ptr<const RawObjects> objects;  // binary: the objects of the key and the value
  std::uint32_t keyObject = 0, valueObject = 0;
  std::string xml;  // XML: the entry's text, from its <key> through its value's end
  // The dictionary read holds, under `key`, what could be read of the value.
  bool partlyRead = false;
  // The dictionary read holds the value whole: the text is written in its
  // place while the value is the one read (the entry is none of those the
  // read left out).
  bool readWhole = false;
  // XML: a key with no value after it, which the end of the dictionary
  // follows (written after every other entry).
  bool keyAlone = false;
};
using KeptEntries = std::vector<KeptEntry>;

// Whether two kept entries hold the same: the same key, and the same bytes
// and objects in the same places (whether shared or not).
bool sameKept(const KeptEntry& a, const KeptEntry& b);
// Whether `entries` hold one that the read left out, as opposed to only those
// kept for values read whole.
bool keepsUnread(const KeptEntries& entries);
// How a kept entry is named in a log line: its key, quoted, or its place.
std::string keptName(const KeptEntry& entry);

// Where an entry is while a file is read, as a chain up to the root, put
// into words (LeftOut's `where`) only for an entry that is left out.
struct EntryPath {
  const EntryPath* parent = nullptr;
  std::optional<std::string_view> key;  // a dictionary's entry by its key
  std::uint64_t item = 0;               // else a list's item, or an entry without a key, counted from 1
  const char* noun = "item";

  std::string words() const;
};

// What a read gives: the dictionary, the entries it could not take, and
// (when asked for) each entry of the root that holds one of them, as the
// file holds it (the dictionary still holds what could be read of such an
// entry, as its `partlyRead` says).
struct Reading {
  Dictionary dictionary;
  std::vector<LeftOut> leftOut;
  KeptEntries kept;
};

// Whether a read keeps, as the file holds them, the entries it could not
// take whole (Reading::kept): a file whose entries are kept is one that is
// written back, and an XML one is then not read unless each such entry
// reads on its own.
enum class Keep { none, unread };

// Why a file gave no dictionary: what kind of failure, and its words.
struct ReadError {
  ReadFailure failure = ReadFailure::corrupt;
  std::string why;
};

// Reads a property list whose root is a dictionary, at its place: opened in
// its folder held open, never through a link. Only a regular file is opened
// (a file of another kind is named: "it is a FIFO, not a regular file"), and
// never the lock file that holds the home. A place whose folder is not there
// is a file that is missing.
Result<Reading, ReadError> readFile(const core_detail::Place& place, const ReadLimits& limits = {},
                                    Keep keep = Keep::none);
// What a load read at the place a walk reached, and which file that was, so
// that a file that does not read is set aside as the very file read, and a
// save writes over only that file.
struct Load {
  Result<Reading, ReadError> read;
  // What was at the path's own name when it was read: a link there itself,
  // else the file opened (none when nothing was there).
  std::optional<core_detail::FileStamp> file;
  // The file opened where the path leads (none when nothing was there).
  std::optional<core_detail::FileStamp> opened;
  // The status change time of the file opened (seconds since 1970).
  std::optional<double> changedAt;
};
// Reads the file a walk reached (its own last part followed when it is a link).
Load loadFile(const core_detail::Reached& reached, const ReadLimits& limits, Keep keep);
// The same for a walk that may have been refused: a refused one reads as a
// file that cannot be opened, for the walk's reason.
Load loadReached(const Result<core_detail::Reached, PathLinks>& reached, const ReadLimits& limits, Keep keep);

// Which file a store last read or wrote at its name, so that a save writes
// over only that one (the same device and inode, size and modification
// time). Finding another there (or one where none was, or none where one
// was), the store reads what it finds as a load does and merges it with its
// own changes (see core_detail::StoreFile).
struct FileSeen {
  // What a save may write over.
  enum class Over {
    fileSeen,  // only the file seen (none: only where nothing is)
    anyFile,   // whatever is there: the store's own content replaces it (a new machine, a domain removed whole)
  };
  std::optional<core_detail::FileStamp> stamp;  // at the path's own name (a link itself); none: nothing was there
  // Where the path leads (the same file but for a link at its name); none: nothing was there.
  std::optional<core_detail::FileStamp> placed;
  Over over = Over::fileSeen;

  // A store that writes over whatever is there.
  static FileSeen anyFile() { return {.stamp = std::nullopt, .placed = std::nullopt, .over = Over::anyFile}; }
  // Whether a save's walk (its last link followed) reached that file, at
  // the path's own name and where it leads.
  bool isAt(const core_detail::Reached& reached) const;
  // What a store saw once it wrote `written` where the walk `reached` leads.
  static FileSeen written(const core_detail::Reached& reached, const core_detail::FileStamp& written);
  // What a store saw once it removed the file where the walk `reached` leads
  // (a link at the path's own name stays).
  static FileSeen removed(const core_detail::Reached& reached);
};

// What a store's read of its file found, as the store takes it.
struct FoundFile {
  enum class Kind {
    read,      // a dictionary
    none,      // no file there
    setAside,  // a corrupt one, moved aside: nothing is at the name now
    kept,      // one that could not be read, left as it is and never written over
  } kind = Kind::none;
  Dictionary dictionary;
  // What was read of the values that hold an entry left out, by key: no key
  // holds such a value (its entry is kept unread whole), so a store's file
  // moves them out of `dictionary` (see core_detail::StoreFile).
  Dictionary readInPart;
  KeptEntries kept;
  std::vector<LeftOut> leftOut;
  // What is at the file's own name after the read: the file read (a link
  // there itself), or none; and the file read where the name leads.
  std::optional<core_detail::FileStamp> stamp;
  std::optional<core_detail::FileStamp> placed;
  // When the file read was put where it is or last written (its status
  // change time, seconds since 1970 by the wall clock); none for no file.
  std::optional<double> changedAt;
  std::string why;  // kept, or set aside: why, in the words a person is told
  // Set aside: the file moved aside, held open and kept in sight (none when
  // it could not be held: it is then only kept on disk).
  std::shared_ptr<core_detail::AsideFile> aside;
  // Read: the file is one set aside earlier that reads now, not the file at
  // the store's name (which stays the one the store last read or wrote).
  bool readAside = false;

  // Which file the store read, for its next save.
  FileSeen seen() const { return {.stamp = stamp, .placed = placed, .over = FileSeen::Over::fileSeen}; }
  // The file as read: `dictionary` with the values read in part.
  Dictionary asRead() const {
    Dictionary out = dictionary;
    for (const auto& [key, value] : readInPart) out.insert_or_assign(key, value);
    return out;
  }
};
// Moves the file a load read aside, to its own name with `suffix` after it
// (or the first such name at which nothing is): the path's own name in its
// own folder, a link itself, and only while it is still the file read.
core_detail::MovedAside setAside(const core_detail::Reached& reached, const Load& load, const std::string& suffix);
// The same for a host path a test or a person gives, its folder opened by name.
Result<Reading, ReadError> readFile(const std::string& path, const ReadLimits& limits = {}, Keep keep = Keep::none);
// The dictionary alone, or why not (a host path).
Result<Dictionary> readDictionary(const std::string& path);
// `dict` without the values read in part of the entries `kept` holds whole
// (moved to `readInPart` when given).
void removePartlyRead(Dictionary& dict, const KeptEntries& kept, Dictionary* readInPart = nullptr);
// Reads back, through the descriptor that wrote it, a file written beside
// its place (writeAside), as readFile reads one.
Result<Reading, ReadError> readBack(const core_detail::NewFile& file, const ReadLimits& limits = {},
                                    Keep keep = Keep::none);
// Reads the file open at `fd` as readFile reads one (`info`, its status, says
// what it is), from its start whatever was read of it before.
Result<Reading, ReadError> readOpen(int fd, const struct stat& info, const ReadLimits& limits, Keep keep);
// Writes atomically: a temporary file beside it, then a rename. The entries
// of `kept` go in after those of `dict` as the file they were read from
// held them (see fileBytes). Done (the stamp of the file written), or why
// not.
Result<core_detail::FileStamp> writeDictionary(const core_detail::Place& place, const Dictionary& dict,
                                               const KeptEntries& kept = {});
// The same for a store's file, exchanged in only for the file `seen` names
// (see moveIntoPlace): none when another was found there.
Result<std::optional<core_detail::FileStamp>> writeStoreFile(const core_detail::Place& place, const Dictionary& dict,
                                                             const KeptEntries& kept, const FileSeen& seen);
// The same at a host path a test gives (the folders on its way made).
Result<void> writeDictionary(const std::string& path, const Dictionary& dict, const KeptEntries& kept = {});
// Writes property-list bytes the same way.
Result<core_detail::FileStamp> writeBytes(const core_detail::Place& place, const std::string& bytes);
// The two steps of that write, in the folder of `place` held open: the
// bytes go to a new file beside it (made with O_EXCL | O_NOFOLLOW under a
// name nothing is at, so that a link there is never written through), which
// is answered open (or why it cannot be written, and nothing left behind: a
// file too large for the process's limit is such a write); then that file
// replaces the place's name (or why it cannot). A file answered and never
// put in place is removed when it is let go of. Until then the place keeps
// what it held. The first write beside a place in a process removes what
// earlier processes left there.
Result<core_detail::NewFile> writeAside(const core_detail::Place& place, const std::string& bytes);
Result<void> moveIntoPlace(core_detail::NewFile& aside, const core_detail::Place& place);
// The second step for a store's file: the new file is exchanged in, and what
// came out is checked to be the file the store last read or wrote (`seen`;
// any, when it replaces whatever is there). Another that came out goes back
// in its place and the new file is not used (Exchanged::another): the store
// reads that one first.
Result<core_detail::NewFile::Exchanged> moveIntoPlace(core_detail::NewFile& aside, const core_detail::Place& place,
                                                       const FileSeen& seen);
// Removes the temporary files beside `place` that a write of an earlier
// process left (one that ended between its two steps): those named for a
// process that no longer runs.
void removeStaleTemporaries(const core_detail::Place& place);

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
// A bound a read would refuse a file for, with the reader's words.
struct BoundPassed {
  Bound bound = Bound::none;
  std::string why;
};
// Whether a read with `limits` takes `bytes` (a binary property list, as
// toBinary makes it) whole; else the bound it would refuse them for.
Result<void, BoundPassed> withinBounds(const std::string& bytes, const ReadLimits& limits);
// The same for the bounds of a file as a whole that `bytes` (what fileBytes
// makes) would pass, the values in it aside: its size, or the objects a
// binary one holds.
Result<void, BoundPassed> withinFileBounds(const std::string& bytes, const ReadLimits& limits);
// Serialises to binary plist bytes. Text (keys and strings) is written as
// valid UTF-8: a byte outside a well-formed sequence becomes U+FFFD; U+0000
// is kept.
std::string toBinary(const Dictionary& dict);
// The bytes of a file holding `dict` and, after its entries, those of
// `kept` as the file they were read from held them: a binary property list,
// or an XML one when one left out was read from XML (as the text of that
// file, an XML file holding what no binary one can, such as an integer
// beyond 128 bits; an entry kept for a value read whole is then written in
// the place of the value of its key). A reader takes the entries of `dict`
// first, so what it makes of them does not depend on the kept ones.
std::string fileBytes(const Dictionary& dict, const KeptEntries& kept);
// The entries kept in a file written with `written` that do not read back
// from it as they were written (their places in `written`): each that does
// is kept again as it was, or (being within the bounds now) is read whole
// into `read`. Entries are looked up by key and matched in the order the
// file holds them, so the check is linear in the file. An entry kept for a
// value read whole is none of this: its value is checked as a value.
std::vector<std::size_t> keptNotReadBack(const KeptEntries& written, const KeptEntries& readKept,
                                         const Dictionary& read);
// Serialises to XML property-list text, valid UTF-8 the same way, every
// integer as it is. XML holds a date in whole seconds within the years 1000
// to 9999 (one beyond them is written at the nearest end of that range), and
// no U+0000 (text is cut there).
std::string toXML(const Dictionary& dict);
// Parses binary or XML property-list bytes whose root is a dictionary; the
// entries it could not take (beyond a bound, or of a kind the store does not
// hold) are left out, named, and the rest is read (see Reading and Keep);
// or why the bytes give no dictionary.
// An XML integer is read only when its text is a whole number (decimal, or
// hexadecimal after "0x") within 64 bits, signed or not.
Result<Reading> fromBytes(const std::string& bytes, const ReadLimits& limits = {}, Keep keep = Keep::none);

// `text` for a log line: valid UTF-8 in double quotes, with a quote, a
// backslash and every control character (U+0000 among them) escaped.
std::string quoteForLog(std::string_view text);
// `names` (each as it is to be shown) joined for a log line by `separator`:
// the first ten, and how many more.
std::string firstNamed(const std::vector<std::string>& names, std::string_view separator = ", ");
// The same for keys, each quoted as quoteForLog writes it.
std::string firstKeysNamed(const std::vector<std::string>& keys);
// `value` for a log line: text as quoteForLog writes it, a number, true or
// false as it is, and another kind by its name ("a list", "a dictionary",
// "data", "a date").
std::string valueForLog(const Value& value);

inline std::string EntryPath::words() const {
  std::string step = key ? quoteForLog(*key) : std::string(noun) + " " + std::to_string(item);
  return parent && (parent->key || parent->item) ? parent->words() + " > " + step : step;
}

}  // namespace platform::core_detail::plistio
