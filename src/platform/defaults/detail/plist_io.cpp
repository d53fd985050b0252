#include "platform/defaults/detail/plist_io.h"

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <signal.h>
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
#include <vector>

#include "platform/core/detail/file_size_limit.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/core/detail/unicode_text.h"
#include "platform/defaults/detail/binary_plist.h"

namespace platform::plistio {
namespace {

// A date as XML keeps it: whole seconds in 32 bits, so a date beyond them is
// kept at the nearest end of the range; not a number is the reference date.
double keptDate(double seconds) {
  if (std::isnan(seconds)) return 0.0;
  return std::clamp(seconds, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                    static_cast<double>(std::numeric_limits<std::int32_t>::max()));
}

// The node of a value, for an XML file. Text goes in as valid UTF-8 (the
// writer cannot write malformed text in a form it reads again).
plist_t toNode(const Value& v) {
  struct V {
    plist_t operator()(bool b) const { return plist_new_bool(b ? 1 : 0); }
    plist_t operator()(std::int64_t i) const { return plist_new_uint(static_cast<std::uint64_t>(i)); }
    plist_t operator()(double d) const { return plist_new_real(d); }
    plist_t operator()(const std::string& s) const { return plist_new_string(detail::validUtf8(s).c_str()); }
    plist_t operator()(const Data& d) const {
      return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    plist_t operator()(const Date& d) const {
      const double seconds = keptDate(d.seconds);
      double sec = std::floor(seconds);
      auto usec = static_cast<int32_t>(std::llround((seconds - sec) * 1e6));
      return plist_new_date(static_cast<int32_t>(sec), usec);
    }
    plist_t operator()(const Array& a) const {
      plist_t node = plist_new_array();
      for (auto& item : a) plist_array_append_item(node, toNode(item));
      return node;
    }
    plist_t operator()(const Dictionary& dict) const {
      plist_t node = plist_new_dict();
      for (auto& [k, item] : dict) plist_dict_set_item(node, detail::validUtf8(k).c_str(), toNode(item));
      return node;
    }
  };
  return std::visit(V{}, v.storage());
}

// Whether the lists and dictionaries of an XML property list nest no deeper
// than `limit`, counted on the text itself: the parser recurses once per level
// and would run out of stack on a deep enough file. Self-closing tags
// ("<array/>") open nothing.
bool xmlWithinDepth(const std::string& text, std::size_t limit) {
  std::size_t depth = 0;
  for (std::size_t i = text.find('<'); i != std::string::npos; i = text.find('<', i + 1)) {
    const bool closing = i + 1 < text.size() && text[i + 1] == '/';
    const std::size_t nameAt = closing ? i + 2 : i + 1;
    std::size_t nameLength = 0;
    if (text.compare(nameAt, 5, "array") == 0) nameLength = 5;
    else if (text.compare(nameAt, 4, "dict") == 0) nameLength = 4;
    if (nameLength == 0) continue;
    const std::size_t after = nameAt + nameLength;
    if (after < text.size() && text[after] != '>' && text[after] != '/' && text[after] != ' ') continue;
    const std::size_t end = text.find('>', after);
    if (end == std::string::npos) break;
    if (closing) {
      if (depth > 0) --depth;
    } else if (text[end - 1] != '/' && ++depth > limit) {
      return false;
    }
    i = end;
  }
  return true;
}

// The value of a parsed node. `budget` is how many more objects may be made;
// none (and `tooMany` set) once it runs out. A node the store cannot hold (a
// UID) is none, noted in `leftOut`.
std::optional<Value> fromNode(plist_t node, std::size_t depth, std::uint64_t& budget, bool& tooMany,
                              const EntryPath& where, std::vector<LeftOut>* leftOut) {
  // Only lists and dictionaries nest: a value inside the deepest list allowed
  // is read like any other.
  const auto type = plist_get_node_type(node);
  if ((type == PLIST_ARRAY || type == PLIST_DICT) && depth > kMaxNestingDepth) return std::nullopt;
  if (budget == 0) {
    tooMany = true;
    return std::nullopt;
  }
  --budget;
  switch (type) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING: {
      uint64_t len = 0;
      const char* p = plist_get_string_ptr(node, &len);
      return Value(detail::validUtf8(std::string_view(p ? p : "", p ? len : 0)));
    }
    case PLIST_DATA: {
      uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      return Value(Data(reinterpret_cast<const std::uint8_t*>(p), reinterpret_cast<const std::uint8_t*>(p) + len));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // The microseconds come without the sign of a date before the
      // reference date (-1.5 is -1 and 500000).
      return Value(Date{sec < 0 ? sec - usec / 1e6 : sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
      Array a;
      uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i)
        if (auto item = fromNode(plist_array_get_item(node, i), depth + 1, budget, tooMany, EntryPath{&where, std::nullopt, i + 1},
                                 leftOut))
          a.push_back(std::move(*item));
        else if (tooMany)
          return std::nullopt;
      return Value(std::move(a));
    }
    case PLIST_DICT: {
      Dictionary dict;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      while (true) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!item) {
          free(key);
          break;
        }
        // The key is an object of the file as well.
        std::optional<Value> v;
        if (budget == 0)
          tooMany = true;
        else
          v = fromNode(item, depth + 1, --budget, tooMany, EntryPath{&where, std::string_view(key ? key : ""), 0}, leftOut);
        if (v) dict.emplace(detail::validUtf8(key ? key : ""), std::move(*v));
        free(key);
        if (tooMany) {
          free(it);
          return std::nullopt;
        }
      }
      free(it);
      // Built in place: GCC 12 at -O2 warns falsely (-Wmaybe-uninitialized) when a
      // temporary Value holding a dictionary is moved into the optional.
      return std::optional<Value>(std::in_place, std::move(dict));
    }
    default:
      if (leftOut)
        leftOut->push_back({where.words(), type == PLIST_UID ? "a UID, which settings do not hold"
                                                             : "a value of a kind settings do not hold"});
      return std::nullopt;
  }
}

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

std::string toXML(const Dictionary& dict) {
  plist_t root = toNode(Value(dict));
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(root, &xml, &len);
  std::string out(xml ? xml : "", len);
  plist_to_xml_free(xml);
  plist_free(root);
  return out;
}

std::optional<Dictionary> fromBytes(const std::string& bytes, std::string& error, const ReadLimits& limits,
                                    std::vector<LeftOut>* leftOut) {
  if (bytes.empty()) {
    error = "empty file";
    return std::nullopt;
  }
  if (!withinFileBytes(bytes, limits, error)) return std::nullopt;
  if (isBinaryPlist(bytes)) return decodeBinaryPlist(bytes, limits, error, leftOut);
  plist_t root = nullptr;
  if (bytes.find("<plist") != std::string::npos) {
    if (!xmlWithinDepth(bytes, kMaxNestingDepth)) {
      error = "nested more than " + std::to_string(kMaxNestingDepth) + " levels deep";
      return std::nullopt;
    }
    plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  }
  if (!root) {
    error = "not a property list";
    return std::nullopt;
  }
  std::optional<Dictionary> out;
  if (plist_get_node_type(root) == PLIST_DICT) {
    std::uint64_t budget = limits.maxObjects;
    bool tooMany = false;
    std::vector<LeftOut> found;
    if (auto v = fromNode(root, 1, budget, tooMany, EntryPath{}, &found)) {
      out = *v->asDictionary();
      if (leftOut) leftOut->insert(leftOut->end(), found.begin(), found.end());
    } else if (tooMany) {
      error = "expands to more than " + std::to_string(limits.maxObjects) + " objects";
    } else {
      error = "nested more than " + std::to_string(kMaxNestingDepth) + " levels deep";
    }
  } else {
    error = "the root is not a dictionary";
  }
  plist_free(root);
  return out;
}

std::optional<Dictionary> readDictionary(const std::string& path, std::string& error, ReadFailure& failure,
                                         const ReadLimits& limits, std::vector<LeftOut>* leftOut) {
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
  auto dict = fromBytes(bytes, error, limits, leftOut);
  if (!dict) failure = ReadFailure::corrupt;
  return dict;
}

std::optional<Dictionary> readDictionary(const std::string& path, std::string& error) {
  ReadFailure failure = ReadFailure::none;
  return readDictionary(path, error, failure);
}

namespace {

// What a file written beside its place is named: the file's name, this, and
// the number of the process that writes it.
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

bool writeDictionary(const std::string& path, const Dictionary& dict, std::string& error) {
  return writeBytes(path, toBinary(dict), error);
}

std::optional<std::string> writeAside(const std::string& path, const std::string& bytes, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  cleanBeforeFirstWrite(path);
  detail::failWritesBeyondTheFileSizeLimit();
  const std::string aside = path + kTemporaryInfix + std::to_string(::getpid());
  const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + aside + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  int why = 0;
  while (left > 0 && why == 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (n == 0) {
      why = EIO;  // a write that takes nothing would take nothing again
    } else if (errno != EINTR) {
      why = errno;
    }
  }
  if (::close(fd) != 0 && why == 0) why = errno;
  if (why != 0) {
    error = "cannot write " + aside + ": " + std::strerror(why);
    fs::remove(aside, ec);
    return std::nullopt;
  }
  return aside;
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
    const std::string digits = name.substr(prefix.size());
    pid_t pid = 0;
    const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (fault != std::errc() || end != digits.data() + digits.size() || pid <= 0 || pid == ::getpid()) continue;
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
    const auto it = read.find(detail::validUtf8(key));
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
    return readText && *readText == detail::validUtf8(*text);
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
  if (!withinFileBytes(bytes, limits, error)) return Bound::fileBytes;
  return binaryLayoutBound(bytes, limits, error);
}

std::string quoteForLog(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : detail::validUtf8(text)) {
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
