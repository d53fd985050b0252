#include "platform/core/detail/plist_io.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <signal.h>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/core/detail/reset_hooks.h"
#include "platform/core/unicode_text.h"
#include "platform/core/detail/binary_format.h"
#include "platform/core/detail/binary_plist.h"
#include "platform/core/detail/xml_plist.h"
#include "platform/core/detail/home_folder.h"
#include "platform/sim/files.h"

namespace platform::core_detail::plistio {
namespace {

std::string tooLarge(std::uint64_t maxFileBytes) {
  return "larger than " + std::to_string(maxFileBytes) + " bytes";
}

// Whether a read takes this many bytes at all (the parser counts in 32 bits).
Result<void, BoundPassed> withinFileBytes(const std::string& bytes, const ReadLimits& limits) {
  if (bytes.size() <= limits.maxFileBytes && bytes.size() <= 0xFFFFFFFFu) return {};
  return failure(BoundPassed{Bound::fileSize, tooLarge(limits.maxFileBytes)});
}

}  // namespace

std::string toBinary(const Dictionary& dict) { return encodeBinaryPlist(dict); }

std::string toXML(const Dictionary& dict) { return encodeXmlPlist(dict); }

std::string fileBytes(const Dictionary& dict, const KeptEntries& kept) {
  // Only an entry left out keeps a file XML: without one, the values kept as
  // their text are read whole, and a binary file holds each as it was read.
  const bool xml =
      std::any_of(kept.begin(), kept.end(), [](const KeptEntry& e) { return !e.xml.empty() && !e.readWhole; });
  return xml ? encodeXmlPlist(dict, kept) : encodeBinaryPlist(dict, kept);
}

Result<Reading> fromBytes(const std::string& bytes, const ReadLimits& limits, Keep keep) {
  if (bytes.empty()) return failure("empty file");
  if (auto within = withinFileBytes(bytes, limits); !within) return failure(std::move(within).error().why);
  if (isBinaryPlist(bytes)) return decodeBinaryPlist(bytes, limits, keep);
  if (bytes.find("<plist") != std::string::npos) return decodeXmlPlist(bytes, limits, keep);
  return failure("not a property list");
}

namespace {

// Why a file that `info` describes is not read: the lock, or a file that is
// not a regular one (`name` in the folder open at `folder`). None for a file that is read.
std::optional<ReadError> unfitToRead(const struct stat& info, int folder, const std::string& name) {
  if (auto lock = core_detail::lockFileWords(info)) return ReadError{ReadFailure::lockFile, std::move(*lock)};
  if (S_ISREG(info.st_mode)) return std::nullopt;
  return ReadError{
      ReadFailure::notRegularFile,
      "it is " + core_detail::oddFileKind(folder, name.c_str(), info).value_or("a device") + ", not a regular file"};
}

// Why a file could not be opened or looked at, from the errno.
ReadError notOpened(int why) {
  return {why == ENOENT || why == ENOTDIR ? ReadFailure::missing : ReadFailure::unreadable, std::strerror(why)};
}

// Reads the dictionary of the regular file open at `fd`, as `info` says it is.
Result<Reading, ReadError> readOpenFile(int fd, const struct stat& info, const ReadLimits& limits, Keep keep) {
  // Refused before a byte is read: a huge file costs neither the time nor the memory.
  if (static_cast<std::uint64_t>(info.st_size) > limits.maxFileBytes)
    return failure(ReadError{ReadFailure::corrupt, tooLarge(limits.maxFileBytes)});
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      at += n;
      if (bytes.size() > limits.maxFileBytes) break;  // grew while read: fromBytes refuses it
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      return failure(ReadError{ReadFailure::unreadable, std::strerror(errno)});
    }
  }
  auto read = fromBytes(bytes, limits, keep);
  if (!read) return failure(ReadError{ReadFailure::corrupt, std::move(read).error()});
  return std::move(*read);
}

}  // namespace

namespace {

// What was read at a place, the stamp of the file opened there and its
// status change time.
struct PlaceRead {
  Result<Reading, ReadError> read;
  std::optional<core_detail::FileStamp> opened;
  std::optional<double> changedAt;
};

PlaceRead readPlace(const core_detail::Place& place, const ReadLimits& limits, Keep keep) {
  if (!place.folder)
    return {failure(place.folder.missing() ? ReadError{ReadFailure::missing, place.folder.error()}
                                           : ReadError{ReadFailure::unreadable, place.folder.error()}),
            std::nullopt, std::nullopt};
  const int folder = place.folder.fd();
  const char* name = place.name.c_str();
  // What is there is looked at before it is opened: a FIFO, a socket, a
  // device, a link put there since the walk, or the lock is never opened.
  struct stat info {};
  if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
    return {failure(notOpened(errno)), std::nullopt, std::nullopt};
  const core_detail::FileStamp seen = core_detail::FileStamp::of(info);
  if (auto unfit = unfitToRead(info, folder, place.name)) return {failure(std::move(*unfit)), seen, std::nullopt};
  core_detail::fileStep(sim::FileStep::reading, place.path());
  // Opened in its folder held open, without following a link and without
  // blocking, so that what was put in its place since cannot lead elsewhere
  // nor hold the caller; what was opened is looked at again.
  const core_detail::Descriptor fd(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    const int why = errno;
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
      if (auto unfit = unfitToRead(info, folder, place.name))
        return {failure(std::move(*unfit)), std::nullopt, std::nullopt};
    return {failure(notOpened(why)), std::nullopt, std::nullopt};
  }
  if (::fstat(fd.get(), &info) != 0)
    return {failure(ReadError{ReadFailure::unreadable, std::strerror(errno)}), std::nullopt, std::nullopt};
  const core_detail::FileStamp opened = core_detail::FileStamp::of(info);
  const double changedAt = static_cast<double>(info.st_ctim.tv_sec) + static_cast<double>(info.st_ctim.tv_nsec) / 1e9;
  if (auto unfit = unfitToRead(info, folder, place.name)) return {failure(std::move(*unfit)), opened, changedAt};
  return {readOpenFile(fd.get(), info, limits, keep), opened, changedAt};
}

}  // namespace

Result<Reading, ReadError> readFile(const core_detail::Place& place, const ReadLimits& limits, Keep keep) {
  return readPlace(place, limits, keep).read;
}

Load loadFile(const core_detail::Reached& reached, const ReadLimits& limits, Keep keep) {
  // The path's own name as the walk found it: a link there is what is set
  // aside, never what it leads to; else the very file that is opened.
  struct stat own {};
  const bool link = reached.own.folder &&
                    ::fstatat(reached.own.folder.fd(), reached.own.name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(own.st_mode);
  auto [read, opened, changedAt] = readPlace(reached.place, limits, keep);
  return {std::move(read), link ? std::optional(core_detail::FileStamp::of(own)) : opened, opened, changedAt};
}

Load loadReached(const Result<core_detail::Reached, PathLinks>& reached, const ReadLimits& limits, Keep keep) {
  if (reached) return loadFile(*reached, limits, keep);
  return {failure(ReadError{ReadFailure::unreadable, reached.error().why()}), std::nullopt, std::nullopt, std::nullopt};
}

core_detail::MovedAside setAside(const core_detail::Reached& reached, const Load& load, const std::string& suffix) {
  return core_detail::moveAside(reached.own.folder, reached.own.name, reached.own.name + suffix, load.file);
}

bool FileSeen::isAt(const core_detail::Reached& reached) const {
  return over == Over::anyFile || (core_detail::stampAt(reached.own.folder, reached.own.name) == stamp &&
                         core_detail::stampAt(reached.place.folder, reached.place.name) == placed);
}

FileSeen FileSeen::written(const core_detail::Reached& reached, const core_detail::FileStamp& written) {
  // A link at the path's own name stays the link it was; else the name holds the file written.
  const auto own = core_detail::stampAt(reached.own.folder, reached.own.name);
  const bool link = reached.own.folder.fd() >= 0 && own && own != written;
  return {.stamp = link ? own : std::optional(written), .placed = written, .over = Over::fileSeen};
}

FileSeen FileSeen::removed(const core_detail::Reached& reached) {
  return {.stamp = core_detail::stampAt(reached.own.folder, reached.own.name), .placed = std::nullopt,
          .over = Over::fileSeen};
}

Result<Reading, ReadError> readFile(const std::string& path, const ReadLimits& limits, Keep keep) {
  return readFile(core_detail::Place::atHostPath(path, core_detail::MakeFolders::no), limits, keep);
}

Result<Dictionary> readDictionary(const std::string& path) {
  auto read = readFile(path);
  if (!read) return failure(std::move(read).error().why);
  return std::move(read->dictionary);
}

Result<Reading, ReadError> readBack(const core_detail::NewFile& file, const ReadLimits& limits, Keep keep) {
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) return failure(ReadError{ReadFailure::unreadable, std::strerror(errno)});
  return readOpenFile(file.fd(), info, limits, keep);
}

Result<Reading, ReadError> readOpen(int fd, const struct stat& info, const ReadLimits& limits, Keep keep) {
  return readOpenFile(fd, info, limits, keep);
}

void removePartlyRead(Dictionary& dict, const KeptEntries& kept, Dictionary* readInPart) {
  for (const KeptEntry& entry : kept) {
    if (!entry.partlyRead || !entry.key) continue;
    auto node = dict.extract(*entry.key);
    if (node && readInPart) readInPart->insert(std::move(node));
  }
}

namespace {

// What a file written beside its place is named: the file's name, this, and
// the number of the process that writes it (then ".N" when something is
// already at that name).
constexpr const char* kTemporaryInfix = ".tmp.";

// What a file written beside `name` is named by this process: the file's
// name, kTemporaryInfix and the process's number.
std::string temporaryName(const std::string& name) { return name + kTemporaryInfix + std::to_string(::getpid()); }

// Removes, in `folder`, the temporary files beside `name` that a process
// that no longer runs left.
void removeStaleTemporariesIn(const core_detail::Folder& folder, const std::string& name) {
  const std::string prefix = name + kTemporaryInfix;
  for (const std::string& entry : core_detail::namesIn(folder)) {
    if (!entry.starts_with(prefix)) continue;
    // The process's number, and the number of a name taken before it was made, if any.
    const std::string digits = entry.substr(prefix.size());
    const char* digitsEnd = digits.data() + digits.size();
    pid_t pid = 0;
    const auto [end, fault] = std::from_chars(digits.data(), digitsEnd, pid);
    if (fault != std::errc() || pid <= 0 || pid == ::getpid()) continue;
    unsigned taken = 0;
    const bool numbered = end != digitsEnd && *end == '.' && end + 1 != digitsEnd &&
                          std::from_chars(end + 1, digitsEnd, taken).ptr == digitsEnd;
    if (end != digitsEnd && !numbered) continue;
    // A process of that number that still runs may be writing it.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    // What cannot be removed now is tried again by the next process.
    (void)core_detail::removeFile(folder, entry);
  }
}

// Removes what earlier processes left beside `name` in `folder` before the
// first write there in this process (the machine state's file and each
// settings domain alike); a fresh simulated Mac starts over.
void cleanBeforeFirstWrite(const core_detail::Folder& folder, const std::string& name) {
  struct Cleaned {
    std::mutex mutex;
    std::set<std::string> paths;
    Cleaned() {
      core_detail::registerResetHook("plistio.cleaned", [this] {
        std::lock_guard lock(mutex);
        paths.clear();
      });
    }
  };
  static Cleaned cleaned;
  {
    std::lock_guard lock(cleaned.mutex);
    if (!cleaned.paths.insert((folder.path() / name).string()).second) return;
  }
  removeStaleTemporariesIn(folder, name);
}

}  // namespace

Result<core_detail::FileStamp> writeDictionary(const core_detail::Place& place, const Dictionary& dict,
                                               const KeptEntries& kept) {
  return writeBytes(place, fileBytes(dict, kept));
}

Result<void> writeDictionary(const std::string& path, const Dictionary& dict, const KeptEntries& kept) {
  auto written = writeDictionary(core_detail::Place::atHostPath(path, core_detail::MakeFolders::yes), dict, kept);
  if (!written) return failure(std::move(written).error());
  return {};
}

Result<core_detail::NewFile> writeAside(const core_detail::Place& place, const std::string& bytes) {
  if (place.folder) cleanBeforeFirstWrite(place.folder, place.name);
  // A file of its own, made new: never one a link at its name leads to.
  auto made = core_detail::NewFile::make(place.folder.again(), temporaryName(place.name));
  if (!made) return made;
  if (auto written = made->write(bytes); !written) return failure(std::move(written).error());
  return made;
}

void removeStaleTemporaries(const core_detail::Place& place) { removeStaleTemporariesIn(place.folder, place.name); }

Result<void> moveIntoPlace(core_detail::NewFile& aside, const core_detail::Place& place) {
  return aside.replace(place.name);
}

Result<core_detail::NewFile::Exchanged> moveIntoPlace(core_detail::NewFile& aside, const core_detail::Place& place,
                                                       const FileSeen& seen) {
  if (seen.over == FileSeen::Over::anyFile) {
    if (auto placed = aside.replace(place.name); !placed) return failure(std::move(placed).error());
    return core_detail::NewFile::Exchanged::placed;
  }
  return aside.exchange(place.name, seen.placed);
}

Result<std::optional<core_detail::FileStamp>> writeStoreFile(const core_detail::Place& place, const Dictionary& dict,
                                                             const KeptEntries& kept, const FileSeen& seen) {
  auto aside = writeAside(place, fileBytes(dict, kept));
  if (!aside) return failure(std::move(aside).error());
  auto stamp = aside->stamp();
  if (!stamp) return failure(std::move(stamp).error());
  auto placed = moveIntoPlace(*aside, place, seen);
  if (!placed) return failure(std::move(placed).error());
  if (*placed == core_detail::NewFile::Exchanged::another) return std::optional<core_detail::FileStamp>();
  return std::optional(*stamp);
}

Result<core_detail::FileStamp> writeBytes(const core_detail::Place& place, const std::string& bytes) {
  auto aside = writeAside(place, bytes);
  if (!aside) return failure(std::move(aside).error());
  auto stamp = aside->stamp();
  if (!stamp) return stamp;
  if (auto placed = moveIntoPlace(*aside, place); !placed) return failure(std::move(placed).error());
  return stamp;
}

namespace {

// Whether every key of `stored` is in `read` as its text is written, with a
// value that reads back as the stored one, and `read` holds no other key; the
// keys that are not so go to `lost` (when given; without it the walk stops at
// the first), a key only `read` holds among them.
bool dictionaryReadsBack(const Dictionary& read, const Dictionary& stored, std::vector<std::string>* lost) {
  bool whole = true;
  std::set<std::string> found;
  for (const auto& [key, value] : stored) {
    const auto it = read.find(platform::validUtf8(key));
    if (it != read.end()) found.insert(it->first);
    if (it != read.end() && readsBackAs(it->second, value)) continue;
    whole = false;
    if (!lost) return false;
    lost->push_back(key);
  }
  if (found.size() == read.size()) return whole;
  if (lost)
    for (const auto& [key, value] : read)
      if (!found.contains(key)) lost->push_back(key);
  return false;
}

}  // namespace

bool readsBackAs(const Value& read, const Value& stored) {
  if (const auto* text = stored.asString()) {
    const auto* readText = read.asString();
    return readText && *readText == platform::validUtf8(*text);
  }
  auto sameNumber = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  if (const auto date = stored.asDate()) {
    const auto readDate = read.asDate();
    return readDate && sameNumber(readDate->seconds, date->seconds);
  }
  if (const auto real = stored.asReal()) {
    const auto readReal = read.asReal();
    return readReal && sameNumber(*readReal, *real);
  }
  if (const auto* list = stored.asArray()) {
    const auto* readList = read.asArray();
    if (!readList || readList->size() != list->size()) return false;
    for (std::size_t i = 0; i < list->size(); ++i)
      if (!readsBackAs((*readList)[i], (*list)[i])) return false;
    return true;
  }
  if (const auto* dict = stored.asDictionary()) {
    const auto* readDict = read.asDictionary();
    return readDict && dictionaryReadsBack(*readDict, *dict, nullptr);
  }
  return read == stored;
}

std::vector<std::string> keysNotReadBack(const Dictionary& read, const Dictionary& stored) {
  std::vector<std::string> lost;
  dictionaryReadsBack(read, stored, &lost);
  return lost;
}

Result<void, BoundPassed> withinBounds(const std::string& bytes, const ReadLimits& limits) {
  if (auto within = withinFileBytes(bytes, limits); !within) return within;
  return binaryLayoutWithin(bytes, limits);
}

Result<void, BoundPassed> withinFileBounds(const std::string& bytes, const ReadLimits& limits) {
  if (auto within = withinFileBytes(bytes, limits); !within) return within;
  if (!isBinaryPlist(bytes)) return {};
  bplist::BinaryLayout layout(bytes);
  if (!layout.readTrailer()) return failure(BoundPassed{Bound::malformed, "not a property list"});
  if (layout.count() <= limits.maxObjects) return {};
  return failure(BoundPassed{Bound::objects, "holds more than " + std::to_string(limits.maxObjects) + " objects"});
}

bool sameKept(const KeptEntry& a, const KeptEntry& b) {
  if (a.key != b.key || a.xml != b.xml || !a.objects != !b.objects) return false;
  return !a.objects || (sameRawObjects(*a.objects, a.keyObject, *b.objects, b.keyObject) &&
                        sameRawObjects(*a.objects, a.valueObject, *b.objects, b.valueObject));
}

std::string keptName(const KeptEntry& entry) {
  return entry.key ? quoteForLog(*entry.key) : "an entry whose key is not text";
}

bool keepsUnread(const KeptEntries& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const KeptEntry& e) { return !e.readWhole; });
}

std::vector<std::size_t> keptNotReadBack(const KeptEntries& written, const KeptEntries& readKept,
                                         const Dictionary& read) {
  // The entries read back of each key (none: a key that is not text), in the
  // file's order, which is the order they were written in: each written one
  // is the next of its key, or read whole now.
  struct OfKey {
    std::vector<const KeptEntry*> entries;
    std::size_t next = 0;
  };
  std::unordered_map<std::string, OfKey> byKey;
  OfKey withoutText;
  for (const KeptEntry& entry : readKept)
    if (!entry.readWhole) (entry.key ? byKey[*entry.key] : withoutText).entries.push_back(&entry);
  std::vector<std::size_t> lost;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const KeptEntry& entry = written[i];
    if (entry.readWhole) continue;
    OfKey* ofKey = &withoutText;
    if (entry.key) {
      const auto it = byKey.find(*entry.key);
      ofKey = it == byKey.end() ? nullptr : &it->second;
    }
    if (ofKey && ofKey->next < ofKey->entries.size() && sameKept(entry, *ofKey->entries[ofKey->next])) {
      ++ofKey->next;
      continue;
    }
    if (!(entry.key && read.contains(*entry.key))) lost.push_back(i);
  }
  return lost;
}

std::string valueForLog(const Value& v) {
  if (v.isBool()) return *v.asBool() ? "true" : "false";
  if (v.isString()) return quoteForLog(*v.asString());
  if (v.isArray()) return "a list";
  if (v.isDictionary()) return "a dictionary";
  if (v.isData()) return "data";
  if (v.isDate()) return "a date";
  return v.description();
}

std::string firstNamed(const std::vector<std::string>& names, std::string_view separator) {
  constexpr std::size_t kNamed = 10;
  std::string out;
  for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) {
    if (i) out += separator;
    out += names[i];
  }
  if (names.size() > kNamed) out += " and " + std::to_string(names.size() - kNamed) + " more";
  return out;
}

std::string firstKeysNamed(const std::vector<std::string>& keys) {
  std::vector<std::string> quoted;
  quoted.reserve(keys.size());
  for (const std::string& key : keys) quoted.push_back(quoteForLog(key));
  return firstNamed(quoted);
}

std::string quoteForLog(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : platform::validUtf8(text)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace platform::core_detail::plistio
