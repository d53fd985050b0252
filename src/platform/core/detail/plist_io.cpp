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

#include "platform/core/detail/file_size_limit.h"
#include "platform/core/detail/new_file.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/core/unicode_text.h"
#include "platform/core/detail/binary_format.h"
#include "platform/core/detail/binary_plist.h"
#include "platform/core/detail/xml_plist.h"

namespace platform::plistio {
namespace {

std::string tooLarge(std::uint64_t maxFileBytes) {
  return "larger than " + std::to_string(maxFileBytes) + " bytes";
}

// Whether a read takes this many bytes at all (the parser counts in 32 bits).
bool withinFileBytes(const std::string& bytes, const ReadLimits& limits, std::string& error) {
  if (bytes.size() <= limits.maxFileBytes && bytes.size() <= 0xFFFFFFFFu) return true;
  error = tooLarge(limits.maxFileBytes);
  return false;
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

std::optional<Dictionary> fromBytes(const std::string& bytes, std::string& error, const ReadLimits& limits,
                                    std::vector<LeftOut>* leftOut, KeptEntries* kept) {
  if (bytes.empty()) {
    error = "empty file";
    return std::nullopt;
  }
  if (!withinFileBytes(bytes, limits, error)) return std::nullopt;
  if (isBinaryPlist(bytes)) return decodeBinaryPlist(bytes, limits, error, leftOut, kept);
  if (bytes.find("<plist") != std::string::npos) return decodeXmlPlist(bytes, limits, error, leftOut, kept);
  error = "not a property list";
  return std::nullopt;
}

std::optional<Dictionary> readDictionary(const std::string& path, std::string& error, ReadFailure& failure,
                                         const ReadLimits& limits, std::vector<LeftOut>* leftOut, KeptEntries* kept) {
  // Opened without blocking, so that a FIFO in its place cannot hold the
  // caller; only a regular file (or a link to one) is read.
  failure = ReadFailure::none;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int why = errno;
    error = std::strerror(why);
    failure = why == ENOENT || why == ENOTDIR ? ReadFailure::missing : ReadFailure::unreadable;
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = "not a regular file";
    failure = ReadFailure::notRegularFile;
    return std::nullopt;
  }
  // Refused before a byte is read: a huge file costs neither the time nor the memory.
  if (static_cast<std::uint64_t>(info.st_size) > limits.maxFileBytes) {
    ::close(fd);
    error = tooLarge(limits.maxFileBytes);
    failure = ReadFailure::corrupt;
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      if (bytes.size() > limits.maxFileBytes) break;  // grew while read: fromBytes refuses it
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = std::strerror(errno);
      ::close(fd);
      failure = ReadFailure::unreadable;
      return std::nullopt;
    }
  }
  ::close(fd);
  auto dict = fromBytes(bytes, error, limits, leftOut, kept);
  if (!dict) failure = ReadFailure::corrupt;
  return dict;
}

void removePartlyRead(Dictionary& dict, const KeptEntries& kept) {
  for (const KeptEntry& entry : kept)
    if (entry.partlyRead && entry.key) dict.erase(*entry.key);
}

std::optional<Dictionary> readDictionary(const std::string& path, std::string& error) {
  ReadFailure failure = ReadFailure::none;
  return readDictionary(path, error, failure);
}

namespace {

// What a file written beside its place is named: the file's name, this, and
// the number of the process that writes it (then ".N" when something is
// already at that name).
constexpr const char* kTemporaryInfix = ".tmp.";

// Removes what earlier processes left beside `path` before the first write
// there in this process (the machine state's file and each settings domain
// alike); a fresh simulated Mac starts over.
void cleanBeforeFirstWrite(const std::string& path) {
  struct Cleaned {
    std::mutex mutex;
    std::set<std::string> paths;
    Cleaned() {
      detail::registerResetHook("plistio.cleaned", [this] {
        std::lock_guard lock(mutex);
        paths.clear();
      });
    }
  };
  static Cleaned cleaned;
  {
    std::lock_guard lock(cleaned.mutex);
    if (!cleaned.paths.insert(path).second) return;
  }
  removeStaleTemporaries(path);
}

}  // namespace

bool writeDictionary(const std::string& path, const Dictionary& dict, std::string& error, const KeptEntries& kept) {
  return writeBytes(path, fileBytes(dict, kept), error);
}

std::optional<std::string> writeAside(const std::string& path, const std::string& bytes, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  cleanBeforeFirstWrite(path);
  detail::failWritesBeyondTheFileSizeLimit();
  // A file of its own, made new: never one a link at its name leads to.
  const auto made = detail::createNewFile(path + kTemporaryInfix + std::to_string(::getpid()), error);
  if (!made) return std::nullopt;
  int why = detail::writeAll(made->fd, bytes);
  if (::close(made->fd) != 0 && why == 0) why = errno;
  if (why != 0) {
    error = "cannot write " + made->path + ": " + std::strerror(why);
    fs::remove(made->path, ec);
    return std::nullopt;
  }
  return made->path;
}

void removeStaleTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path file(path);
  const std::string prefix = file.filename().string() + kTemporaryInfix;
  std::error_code ec;
  // Every step reports into ec: a folder that cannot be read leaves its files.
  for (fs::directory_iterator it(file.parent_path(), ec), last; !ec && it != last; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    // The process's number, and the number of a name taken before it was made, if any.
    const std::string digits = name.substr(prefix.size());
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
    std::error_code ignored;
    fs::remove(entry.path(), ignored);
  }
}

bool moveIntoPlace(const std::string& aside, const std::string& path, std::string& error) {
  std::error_code ec;
  std::filesystem::rename(aside, path, ec);
  if (!ec) return true;
  error = "cannot replace " + path + ": " + ec.message();
  std::filesystem::remove(aside, ec);
  return false;
}

bool writeBytes(const std::string& path, const std::string& bytes, std::string& error) {
  const auto aside = writeAside(path, bytes, error);
  return aside && moveIntoPlace(*aside, path, error);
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

Bound boundPassed(const std::string& bytes, const ReadLimits& limits, std::string& error) {
  if (!withinFileBytes(bytes, limits, error)) return Bound::fileSize;
  return binaryLayoutBound(bytes, limits, error);
}

Bound fileBound(const std::string& bytes, const ReadLimits& limits, std::string& error) {
  if (!withinFileBytes(bytes, limits, error)) return Bound::fileSize;
  if (!isBinaryPlist(bytes)) return Bound::none;
  bplist::BinaryLayout layout(bytes);
  if (!layout.readTrailer()) {
    error = "not a property list";
    return Bound::malformed;
  }
  if (layout.count() <= limits.maxObjects) return Bound::none;
  error = "holds more than " + std::to_string(limits.maxObjects) + " objects";
  return Bound::objects;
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

bool keptReadBack(const KeptEntries& written, const KeptEntries& readKept, const Dictionary& read) {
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
  for (const KeptEntry& entry : written) {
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
    if (!(entry.key && read.contains(*entry.key))) return false;
  }
  return true;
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

}  // namespace platform::plistio
