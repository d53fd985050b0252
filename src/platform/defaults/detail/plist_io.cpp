#include "platform/defaults/detail/plist_io.h"

#include <plist/plist.h>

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
#include <vector>

#include "platform/core/detail/file_size_limit.h"
#include "platform/core/detail/new_file.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/core/unicode_text.h"
#include "platform/defaults/detail/binary_plist.h"

namespace platform::plistio {
namespace {

// The dates an XML file holds: years 1000 to 9999, written with four digits.
constexpr double kEarliestXmlDate = -31588531200.0;  // 1000-01-01T00:00:00Z
constexpr double kLatestXmlDate = 252423993599.0;    // 9999-12-31T23:59:59Z

// `v` as an XML file keeps it: text up to a U+0000 (XML has no such
// character), and a date within the years XML holds (not a number is the
// reference date).
Value forXml(const Value& v) {
  auto cut = [](const std::string& text) { return text.substr(0, text.find('\0')); };
  if (const auto* text = v.asString()) return Value(cut(*text));
  if (const auto date = v.asDate())
    return Value(Date{std::isnan(date->seconds) ? 0.0 : std::clamp(date->seconds, kEarliestXmlDate, kLatestXmlDate)});
  if (const auto* list = v.asArray()) {
    Array out;
    out.reserve(list->size());
    for (const auto& item : *list) out.push_back(forXml(item));
    return Value(std::move(out));
  }
  if (const auto* dict = v.asDictionary()) {
    Dictionary out;
    for (const auto& [key, item] : *dict) out.emplace(cut(key), forXml(item));
    return Value(std::move(out));
  }
  return v;
}

// The markup of an XML text that starts at a '<': a tag with its name, or
// other markup (a comment, CDATA, a declaration) with none. `end` is just
// past it; npos when it does not end.
struct XmlTag {
  std::string_view name;
  bool closing = false, selfClosing = false;
  std::size_t end = std::string::npos;
};

XmlTag tagAt(std::string_view text, std::size_t at) {
  XmlTag tag;
  auto through = [&](std::string_view close) {
    const std::size_t found = text.find(close, at);
    if (found != std::string::npos) tag.end = found + close.size();
    return tag;
  };
  if (text.substr(at, 4) == "<!--") return through("-->");
  if (text.substr(at, 9) == "<![CDATA[") return through("]]>");
  const std::size_t close = text.find('>', at);
  if (close == std::string::npos) return tag;
  tag.end = close + 1;
  std::size_t name = at + 1;
  if (name < close && (text[name] == '?' || text[name] == '!')) return tag;
  if (name < close && text[name] == '/') {
    tag.closing = true;
    ++name;
  }
  std::size_t nameEnd = name;
  while (nameEnd < close && text[nameEnd] != '/' && !std::isspace(static_cast<unsigned char>(text[nameEnd]))) ++nameEnd;
  tag.name = text.substr(name, nameEnd - name);
  tag.selfClosing = text[close - 1] == '/';
  return tag;
}

bool isContainerTag(const XmlTag& tag) { return tag.name == "array" || tag.name == "dict"; }

// A key's text as the file writes it, with the named character references read.
std::string xmlText(std::string_view raw) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < raw.size();) {
    const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                    [&](const auto& entry) { return raw.substr(i).starts_with(entry.first); });
    if (named != std::end(kNamed)) {
      out += named->second;
      i += named->first.size();
    } else {
      out += raw[i++];
    }
  }
  return out;
}

// Cuts out of the text of an XML property list each list or dictionary
// nested deeper than `limit` levels (in a dictionary, with its key), noting
// where it was in `leftOut`: the parser recurses once per level, and would
// run out of stack on a deep enough file. False when a list or dictionary
// that is cut does not close.
bool cutBeyondDepth(std::string& text, std::size_t limit, std::vector<LeftOut>& leftOut) {
  struct Level {
    bool dictionary = false;
    std::string key;                        // the key of the dictionary's entry now read
    std::size_t keyAt = std::string::npos;  // where that key starts
    std::uint64_t items = 0;                // the list's items so far
  };
  std::vector<Level> levels;
  std::string kept;
  std::size_t copied = 0;  // the text before this is in `kept`
  for (std::size_t i = text.find('<'); i != std::string::npos; i = text.find('<', i)) {
    const XmlTag tag = tagAt(text, i);
    if (tag.end == std::string::npos) break;  // the parser refuses what does not end
    if (tag.closing || tag.name.empty() || tag.name == "plist") {
      if (tag.closing && isContainerTag(tag) && !levels.empty()) levels.pop_back();
      i = tag.end;
      continue;
    }
    if (tag.name == "key") {
      const std::size_t close = tag.selfClosing ? std::string::npos : text.find("</key>", tag.end);
      if (!levels.empty()) {
        levels.back().key = close == std::string::npos ? "" : xmlText(std::string_view(text).substr(tag.end, close - tag.end));
        levels.back().keyAt = i;
      }
      i = close == std::string::npos ? tag.end : close + 6;
      continue;
    }
    if (!levels.empty() && !levels.back().dictionary) ++levels.back().items;
    if (!isContainerTag(tag) || tag.selfClosing) {
      i = tag.end;
      continue;
    }
    if (levels.size() < limit) {
      levels.push_back({tag.name == "dict", {}, std::string::npos, 0});
      i = tag.end;
      continue;
    }
    // Too deep: cut through the tag that closes it.
    std::size_t open = 1, j = tag.end;
    while (open > 0) {
      j = text.find('<', j);
      if (j == std::string::npos) return false;
      const XmlTag inner = tagAt(text, j);
      if (inner.end == std::string::npos) return false;
      if (isContainerTag(inner) && inner.closing)
        --open;
      else if (isContainerTag(inner) && !inner.selfClosing)
        ++open;
      j = inner.end;
    }
    std::vector<EntryPath> path(levels.size() + 1);
    for (std::size_t k = 0; k < levels.size(); ++k) {
      const Level& level = levels[k];
      path[k + 1] = level.dictionary ? EntryPath{&path[k], std::string_view(level.key), 0}
                                     : EntryPath{&path[k], std::nullopt, level.items};
    }
    leftOut.push_back({path.back().words(), "nested more than " + std::to_string(limit) + " levels deep"});
    const Level& parent = levels.back();
    const std::size_t from = parent.dictionary && parent.keyAt != std::string::npos && parent.keyAt >= copied ? parent.keyAt : i;
    kept.append(text, copied, from - copied);
    copied = i = j;
  }
  if (copied == 0) return true;
  kept.append(text, copied);
  text = std::move(kept);
  return true;
}

// Reads an XML property list. The parser keeps a number and a date whole,
// but gives them only in narrower forms (an unsigned number as a signed
// one, a date in 32-bit seconds): the parsed list is read through the
// binary format instead, which holds both exactly.
std::optional<Dictionary> fromXml(const std::string& bytes, std::string& error, const ReadLimits& limits,
                                  std::vector<LeftOut>* leftOut) {
  // Text is UTF-8; a malformed stretch is U+FFFD before the parser sees it.
  std::string text = platform::validUtf8(bytes);
  std::vector<LeftOut> found;
  plist_t root = nullptr;
  if (cutBeyondDepth(text, kMaxNestingDepth, found)) plist_from_xml(text.data(), static_cast<uint32_t>(text.size()), &root);
  if (!root) {
    error = "not a property list";
    return std::nullopt;
  }
  if (plist_get_node_type(root) != PLIST_DICT) {
    plist_free(root);
    error = "the root is not a dictionary";
    return std::nullopt;
  }
  char* binary = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &binary, &length);
  plist_free(root);
  const std::string converted(binary ? binary : "", binary ? length : 0);
  plist_to_bin_free(binary);
  auto dict = decodeBinaryPlist(converted, limits, error, &found);
  if (dict && leftOut) leftOut->insert(leftOut->end(), found.begin(), found.end());
  return dict;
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
  // Through the binary format, which gives the parser a number above the
  // signed range and a date beyond 32-bit seconds as they are.
  const Value kept = forXml(Value(dict));
  const std::string binary = encodeBinaryPlist(*kept.asDictionary());
  plist_t root = nullptr;
  plist_from_bin(binary.data(), static_cast<uint32_t>(binary.size()), &root);
  char* xml = nullptr;
  uint32_t len = 0;
  if (root) plist_to_xml(root, &xml, &len);
  std::string out(xml ? xml : "", xml ? len : 0);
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
  if (bytes.find("<plist") != std::string::npos) return fromXml(bytes, error, limits, leftOut);
  error = "not a property list";
  return std::nullopt;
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

bool writeDictionary(const std::string& path, const Dictionary& dict, std::string& error) {
  return writeBytes(path, toBinary(dict), error);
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
