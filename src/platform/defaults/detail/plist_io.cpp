#include "platform/defaults/detail/plist_io.h"

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <vector>

#include "platform/core/detail/unicode_text.h"

namespace platform::plistio {
namespace {

// A date as the format keeps it: whole seconds in 32 bits, so a date beyond
// them (a corrupt file can hold one) is kept at the nearest end of the range;
// not a number is the reference date.
double keptDate(double seconds) {
  if (std::isnan(seconds)) return 0.0;
  return std::clamp(seconds, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                    static_cast<double>(std::numeric_limits<std::int32_t>::max()));
}

// Text goes into the file as valid UTF-8 (the writer turns it into UTF-16 and
// cannot write malformed text in a form it reads again).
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

// The layout of a binary property list, read from its trailer, and the
// objects it holds as far as the check below needs them. Every read stays
// inside the file: the trailer's numbers are checked before any other is used.
class BinaryLayout {
 public:
  static constexpr std::size_t kHeader = 8, kTrailer = 32;

  explicit BinaryLayout(const std::string& bytes) : b_(bytes) {}

  // Reads the trailer; false when it does not describe a file of this size.
  bool readTrailer() {
    if (b_.size() < kHeader + kTrailer) return false;
    const std::uint64_t trailer = b_.size() - kTrailer;
    offsetSize_ = byte(trailer + 6);
    refSize_ = byte(trailer + 7);
    count_ = number(trailer + 8, 8);
    top_ = number(trailer + 16, 8);
    table_ = number(trailer + 24, 8);
    return offsetSize_ >= 1 && offsetSize_ <= 8 && refSize_ >= 1 && refSize_ <= 8 && table_ >= kHeader &&
           table_ <= trailer && count_ != 0 && count_ <= (trailer - table_) / offsetSize_ && top_ < count_;
  }

  std::uint64_t count() const { return count_; }
  std::uint64_t top() const { return top_; }

  // A dictionary key is text without NUL characters (the parser cannot hand
  // such a key out); false for a key that has one or does not fit the file.
  bool keyWithoutNul(std::uint64_t object) const {
    const std::uint64_t at = offsetOf(object);
    if (at < kHeader || at >= table_) return false;
    const unsigned type = byte(at) >> 4;
    if (type != 0x5 && type != 0x6) return true;
    std::uint64_t length = 0, text = 0;
    if (!lengthAt(at, length, text)) return false;
    const std::uint64_t unit = type == 0x6 ? 2 : 1;
    if (length > (table_ - text) / unit) return false;
    for (std::uint64_t i = 0; i < length; ++i)
      if (number(text + i * unit, static_cast<unsigned>(unit)) == 0) return false;
    return true;
  }

  // The objects a container refers to in `children` (none for other objects)
  // and whether it is a container; false when it does not fit the file.
  bool load(std::uint64_t object, std::vector<std::uint64_t>& children, bool& container) const {
    children.clear();
    const std::uint64_t at = offsetOf(object);
    if (at < kHeader || at >= table_) return false;
    const unsigned type = byte(at) >> 4;
    container = type == 0xA || type == 0xC || type == 0xD;
    if (!container) return true;
    std::uint64_t entries = 0, refs = 0;
    if (!lengthAt(at, entries, refs)) return false;
    if (entries > table_ || (type == 0xD ? 2 * entries : entries) > (table_ - refs) / refSize_) return false;
    const std::uint64_t total = type == 0xD ? 2 * entries : entries;
    for (std::uint64_t k = 0; k < total; ++k) {
      const std::uint64_t child = number(refs + k * refSize_, refSize_);
      if (child >= count_) return false;
      if (type == 0xD && k < entries && !keyWithoutNul(child)) return false;
      children.push_back(child);
    }
    return true;
  }

 private:
  std::uint8_t byte(std::uint64_t at) const { return static_cast<std::uint8_t>(b_[static_cast<std::size_t>(at)]); }
  std::uint64_t number(std::uint64_t at, unsigned size) const {
    std::uint64_t v = 0;
    for (unsigned k = 0; k < size; ++k) v = v << 8 | byte(at + k);
    return v;
  }
  std::uint64_t offsetOf(std::uint64_t object) const { return number(table_ + object * offsetSize_, offsetSize_); }

  // The length an object's marker at `at` gives (its low four bits, or with
  // 0xF the integer object after it) and where the object's contents start;
  // false when that integer is malformed or does not fit before the table.
  bool lengthAt(std::uint64_t at, std::uint64_t& length, std::uint64_t& contents) const {
    length = byte(at) & 0xF;
    contents = at + 1;
    if (length != 0xF) return true;
    if (contents >= table_ || (byte(contents) >> 4) != 0x1 || (byte(contents) & 0xF) > 3) return false;
    const unsigned size = 1u << (byte(contents) & 0xF);
    if (contents + 1 + size > table_) return false;
    length = number(contents + 1, size);
    contents += 1 + size;
    return true;
  }

  const std::string& b_;
  unsigned offsetSize_ = 0, refSize_ = 0;
  std::uint64_t count_ = 0, top_ = 0, table_ = 0;
};

// Checks the object graph of a binary property list before the parser walks it:
// every offset and reference inside the file, no container that contains
// itself, no path from the top object through more than `limit` nested
// containers, and no more than `maxObjects` objects once every reference is
// followed (the parser copies a shared object for each reference to it).
// Walked without recursion; each object once.
bool binaryWellFormed(const std::string& b, std::size_t limit, std::uint64_t maxObjects, std::string& error,
                      Bound* bound = nullptr) {
  error = "not a property list";
  Bound ignored = Bound::none;
  Bound& passed = bound ? *bound : ignored;
  passed = Bound::malformed;
  BinaryLayout layout(b);
  if (!layout.readTrailer()) return false;
  const std::uint64_t count = layout.count(), top = layout.top();
  std::vector<std::uint64_t> children;
  bool container = false;

  // Depth-first over the containers, keeping the height and the expanded size
  // of each finished one, so that a container reached again along a longer
  // path is still measured and counted again in full.
  enum : std::uint8_t { unseen, open, done };
  std::vector<std::uint8_t> state(static_cast<std::size_t>(count), unseen);
  std::vector<std::uint32_t> height(static_cast<std::size_t>(count), 0);
  std::vector<std::uint64_t> expanded(static_cast<std::size_t>(count), 1);
  struct Frame {
    std::uint64_t object;
    std::vector<std::uint64_t> children;
    std::size_t next = 0;
    std::uint32_t tallest = 0;
    std::uint64_t objects = 1;  // itself and what it expands to so far
  };
  const std::string tooDeep = "nested more than " + std::to_string(limit) + " levels deep";
  const std::string tooMany = "expands to more than " + std::to_string(maxObjects) + " objects";
  // A container's count grows into every container above it, so the first
  // one beyond the bound already settles it; the sum never overflows.
  auto addObjects = [&](Frame& f, std::uint64_t n) {
    f.objects += n;
    if (f.objects <= maxObjects) return true;
    error = tooMany;
    passed = Bound::objects;
    return false;
  };
  std::vector<Frame> path;
  if (!layout.load(top, children, container)) return false;
  if (!container) {
    error.clear();
    passed = Bound::none;
    return true;
  }
  state[top] = open;
  path.push_back({top, children});
  while (!path.empty()) {
    Frame& f = path.back();
    if (f.next == f.children.size()) {
      const std::uint32_t h = f.tallest + 1;
      const std::uint64_t objects = f.objects;
      height[f.object] = h;
      expanded[f.object] = objects;
      state[f.object] = done;
      path.pop_back();
      if (!path.empty()) {
        path.back().tallest = std::max(path.back().tallest, h);
        if (!addObjects(path.back(), objects)) return false;
      }
      continue;
    }
    const std::uint64_t child = f.children[f.next++];
    if (state[child] == open) {
      error = "a list or dictionary contains itself";
      return false;
    }
    if (state[child] == done) {
      if (path.size() + height[child] > limit) {
        error = tooDeep;
        passed = Bound::depth;
        return false;
      }
      f.tallest = std::max(f.tallest, height[child]);
      if (!addObjects(f, expanded[child])) return false;
      continue;
    }
    if (!layout.load(child, children, container)) return false;
    state[child] = done;  // height 0 and one object unless it is a container
    if (!container) {
      if (!addObjects(f, 1)) return false;
      continue;
    }
    if (path.size() + 1 > limit) {
      error = tooDeep;
      passed = Bound::depth;
      return false;
    }
    state[child] = open;
    path.push_back({child, children});
  }
  error.clear();
  passed = Bound::none;
  return true;
}

// The value of a parsed node. `budget` is how many more objects may be made;
// none (and `tooMany` set) once it runs out.
std::optional<Value> fromNode(plist_t node, std::size_t depth, std::uint64_t& budget, bool& tooMany) {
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
        if (auto item = fromNode(plist_array_get_item(node, i), depth + 1, budget, tooMany))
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
          v = fromNode(item, depth + 1, --budget, tooMany);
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

std::string toBinary(const Dictionary& dict) {
  plist_t root = toNode(Value(dict));
  char* bin = nullptr;
  uint32_t len = 0;
  plist_to_bin(root, &bin, &len);
  std::string out(bin ? bin : "", len);
  plist_to_bin_free(bin);
  plist_free(root);
  return out;
}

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

std::optional<Dictionary> fromBytes(const std::string& bytes, std::string& error, const ReadLimits& limits) {
  if (bytes.empty()) {
    error = "empty file";
    return std::nullopt;
  }
  if (!withinFileBytes(bytes, limits, error)) return std::nullopt;
  plist_t root = nullptr;
  if (plist_is_binary(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    if (!binaryWellFormed(bytes, kMaxNestingDepth, limits.maxObjects, error)) return std::nullopt;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  } else if (bytes.find("<plist") != std::string::npos) {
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
    if (auto v = fromNode(root, 1, budget, tooMany))
      out = *v->asDictionary();
    else if (tooMany)
      error = "expands to more than " + std::to_string(limits.maxObjects) + " objects";
    else
      error = "nested more than " + std::to_string(kMaxNestingDepth) + " levels deep";
  } else {
    error = "the root is not a dictionary";
  }
  plist_free(root);
  return out;
}

std::optional<Dictionary> readDictionary(const std::string& path, std::string& error, ReadFailure& failure,
                                         const ReadLimits& limits) {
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
  auto dict = fromBytes(bytes, error, limits);
  if (!dict) failure = ReadFailure::corrupt;
  return dict;
}

std::optional<Dictionary> readDictionary(const std::string& path, std::string& error) {
  ReadFailure failure = ReadFailure::none;
  return readDictionary(path, error, failure);
}

bool writeDictionary(const std::string& path, const Dictionary& dict, std::string& error) {
  return writeBytes(path, toBinary(dict), error);
}

std::optional<std::string> writeAside(const std::string& path, const std::string& bytes, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::string aside = path + ".tmp." + std::to_string(::getpid());
  std::ofstream out(aside, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot create " + aside;
    return std::nullopt;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) {
    error = "cannot write " + aside;
    out.close();
    fs::remove(aside, ec);
    return std::nullopt;
  }
  return aside;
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
  if (const auto date = stored.asDate()) {
    const auto readDate = read.asDate();
    return readDate && std::fabs(readDate->seconds - keptDate(date->seconds)) <= kDatePrecisionSeconds;
  }
  if (const auto real = stored.asReal()) {
    const auto readReal = read.asReal();
    return readReal && (*readReal == *real || (std::isnan(*readReal) && std::isnan(*real)));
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
  Bound bound = Bound::none;
  binaryWellFormed(bytes, kMaxNestingDepth, limits.maxObjects, error, &bound);
  return bound;
}

}  // namespace platform::plistio
