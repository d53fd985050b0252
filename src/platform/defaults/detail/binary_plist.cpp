#include "platform/defaults/detail/binary_plist.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "platform/core/detail/unicode_text.h"

namespace platform::plistio {
namespace {

constexpr std::string_view kBinaryMagic = "bplist00";

// What an object is: the high four bits of its marker byte.
enum class ObjectKind : unsigned {
  simple = 0x0,  // null, false, true, fill
  integer = 0x1,
  real = 0x2,
  date = 0x3,
  data = 0x4,
  asciiText = 0x5,
  utf16Text = 0x6,
  uid = 0x8,
  array = 0xA,
  set = 0xC,
  dictionary = 0xD,
};

constexpr std::uint8_t marker(ObjectKind kind, unsigned low) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(kind) << 4 | low);
}

// --- Text ---------------------------------------------------------------

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Big-endian UTF-16 as UTF-8; a surrogate without its partner becomes U+FFFD.
std::string utf8FromUtf16(const std::uint8_t* units, std::uint64_t count) {
  std::string out;
  out.reserve(static_cast<std::size_t>(count));
  auto unit = [units](std::uint64_t i) -> char32_t { return static_cast<char32_t>(units[2 * i] << 8 | units[2 * i + 1]); };
  for (std::uint64_t i = 0; i < count; ++i) {
    const char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      detail::appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      detail::appendUtf8(out, kReplacementCharacter);
    } else {
      detail::appendUtf8(out, c);
    }
  }
  return out;
}

// Well-formed UTF-8 as big-endian UTF-16; answers the number of units.
std::uint64_t utf16FromUtf8(std::string_view text, std::string& out) {
  std::uint64_t units = 0;
  auto put = [&](char32_t u) {
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
    ++units;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, length] = detail::decodeUtf8At(text, i);
    i += length;
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return units;
}

bool plainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// --- Reading -------------------------------------------------------------

// The layout of a binary property list, read from its trailer, and its
// objects. Every read stays inside the file: the trailer's numbers are
// checked before any other is used, and every object's extent before its
// contents are read.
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

  // Where an object starts; none when that is outside the objects' part of the file.
  std::optional<std::uint64_t> start(std::uint64_t object) const {
    const std::uint64_t at = number(table_ + object * offsetSize_, offsetSize_);
    if (at < kHeader || at >= table_) return std::nullopt;
    return at;
  }

  ObjectKind kind(std::uint64_t at) const { return static_cast<ObjectKind>(byte(at) >> 4); }
  unsigned low(std::uint64_t at) const { return byte(at) & 0xF; }

  // The objects a container refers to in `children` (none for other objects)
  // and whether it is a container; for another object, the bytes its
  // contents take in `contentBytes`. False when it does not fit the file.
  bool load(std::uint64_t object, std::vector<std::uint64_t>& children, bool& container,
            std::uint64_t& contentBytes) const {
    children.clear();
    contentBytes = 0;
    const auto at = start(object);
    if (!at) return false;
    const ObjectKind k = kind(*at);
    container = k == ObjectKind::array || k == ObjectKind::set || k == ObjectKind::dictionary;
    if (!container) {
      // A length beyond the file is refused when the object is read; here
      // it counts as the file's size at most, so that sums stay small.
      std::uint64_t length = 0, contents = 0;
      if ((k == ObjectKind::data || k == ObjectKind::asciiText || k == ObjectKind::utf16Text) &&
          lengthAt(*at, length, contents))
        contentBytes = std::min(length, table_) * (k == ObjectKind::utf16Text ? 2 : 1);
      return true;
    }
    std::uint64_t entries = 0, refs = 0;
    if (!lengthAt(*at, entries, refs)) return false;
    const std::uint64_t total = k == ObjectKind::dictionary ? 2 * entries : entries;
    if (entries > table_ || total > (table_ - refs) / refSize_) return false;
    children.reserve(static_cast<std::size_t>(total));
    for (std::uint64_t i = 0; i < total; ++i) {
      const std::uint64_t child = number(refs + i * refSize_, refSize_);
      if (child >= count_) return false;
      children.push_back(child);
    }
    return true;
  }

  // The length an object's marker at `at` gives (its low four bits, or with
  // 0xF the integer object after it) and where the object's contents start;
  // false when that integer is malformed or does not fit before the table.
  bool lengthAt(std::uint64_t at, std::uint64_t& length, std::uint64_t& contents) const {
    length = low(at);
    contents = at + 1;
    if (length != 0xF) return true;
    if (contents >= table_ || (byte(contents) >> 4) != 0x1 || (byte(contents) & 0xF) > 3) return false;
    const unsigned size = 1u << (byte(contents) & 0xF);
    if (contents + 1 + size > table_) return false;
    length = number(contents + 1, size);
    contents += 1 + size;
    return true;
  }

  // Whether `size` bytes from `at` lie before the offset table.
  bool fits(std::uint64_t at, std::uint64_t size) const { return at <= table_ && size <= table_ - at; }

  std::uint8_t byte(std::uint64_t at) const { return static_cast<std::uint8_t>(b_[static_cast<std::size_t>(at)]); }
  const std::uint8_t* bytesAt(std::uint64_t at) const {
    return reinterpret_cast<const std::uint8_t*>(b_.data()) + static_cast<std::size_t>(at);
  }
  std::uint64_t number(std::uint64_t at, unsigned size) const {
    std::uint64_t v = 0;
    for (unsigned k = 0; k < size; ++k) v = v << 8 | byte(at + k);
    return v;
  }

 private:
  const std::string& b_;
  unsigned offsetSize_ = 0, refSize_ = 0;
  std::uint64_t count_ = 0, top_ = 0, table_ = 0;
};

std::uint64_t saturatingSum(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// What the walk of a file's object graph found of each object: how many
// levels of lists and dictionaries it nests (itself included; none for
// another object), and how many objects and bytes of text and data it
// expands to once every reference is followed (itself and what it holds: the
// reader makes a shared object again for each reference to it, so a large
// value shared many times would make far more than the file holds). Sums
// past the largest number stay there.
struct ObjectFacts {
  std::vector<std::uint32_t> levels;
  std::vector<std::uint64_t> objects;
  std::vector<std::uint64_t> bytes;
};

// Walks the object graph of a binary property list before it is read: every
// offset and reference inside the file, no container that contains itself,
// and the facts of each object. None, with `error` and `failed` saying why,
// when the layout does not hold together (malformed) or the file holds more
// objects than `maxObjects` (objects: the walk keeps a few facts for every
// object, so such a file is refused before any are kept, whatever its
// trailer claims). Walked without recursion; each object once.
std::optional<ObjectFacts> walkLayout(const BinaryLayout& layout, std::uint64_t maxObjects, std::string& error,
                                      Bound& failed) {
  error = "not a property list";
  failed = Bound::malformed;
  const std::uint64_t count = layout.count(), top = layout.top();
  if (count > maxObjects) {
    error = "holds more than " + std::to_string(maxObjects) + " objects";
    failed = Bound::objects;
    return std::nullopt;
  }
  ObjectFacts facts;
  facts.levels.assign(static_cast<std::size_t>(count), 0);
  facts.objects.assign(static_cast<std::size_t>(count), 1);
  facts.bytes.assign(static_cast<std::size_t>(count), 0);
  std::vector<std::uint64_t> children;
  bool container = false;
  std::uint64_t contentBytes = 0;

  // Depth first over the containers, a container's facts summed from its
  // contents' as it is left, so that one reached again along another path
  // counts in full there too.
  enum : std::uint8_t { unseen, open, done };
  std::vector<std::uint8_t> state(static_cast<std::size_t>(count), unseen);
  struct Frame {
    std::uint64_t object;
    std::vector<std::uint64_t> children;
    std::size_t next = 0;
    std::uint32_t tallest = 0;
    std::uint64_t objects = 1;  // itself and what it expands to so far
    std::uint64_t bytes = 0;    // the text and data it expands to so far
  };
  auto add = [&facts](Frame& f, std::uint64_t object) {
    f.tallest = std::max(f.tallest, facts.levels[object]);
    f.objects = saturatingSum(f.objects, facts.objects[object]);
    f.bytes = saturatingSum(f.bytes, facts.bytes[object]);
  };
  std::vector<Frame> path;
  if (!layout.load(top, children, container, contentBytes)) return std::nullopt;
  state[top] = done;
  facts.bytes[top] = contentBytes;
  if (container) {
    state[top] = open;
    path.push_back({top, children});
  }
  while (!path.empty()) {
    Frame& f = path.back();
    if (f.next == f.children.size()) {
      const std::uint64_t object = f.object;
      facts.levels[object] = f.tallest + 1;
      facts.objects[object] = f.objects;
      facts.bytes[object] = f.bytes;
      state[object] = done;
      path.pop_back();
      if (!path.empty()) add(path.back(), object);
      continue;
    }
    const std::uint64_t child = f.children[f.next++];
    if (state[child] == open) {
      error = "a list or dictionary contains itself";
      return std::nullopt;
    }
    if (state[child] == done) {
      add(f, child);
      continue;
    }
    if (!layout.load(child, children, container, contentBytes)) return std::nullopt;
    state[child] = done;  // no levels and one object unless it is a container
    if (!container) {
      facts.bytes[child] = contentBytes;
      add(f, child);
      continue;
    }
    state[child] = open;
    path.push_back({child, children});
  }
  error.clear();
  failed = Bound::none;
  return facts;
}

std::string tooDeep() { return "nested more than " + std::to_string(kMaxNestingDepth) + " levels deep"; }

// Reads the objects of a file whose layout walkLayout has checked. What is
// made stays within the bounds: a value that would take what is read past
// the objects or the bytes of text and data that `limits` allow, or a list
// or dictionary nested deeper than kMaxNestingDepth, is left out on its own
// (noted), and the rest is read. So the reader recurses no deeper than that.
class BinaryReader {
 public:
  BinaryReader(const BinaryLayout& layout, const ObjectFacts& facts, const ReadLimits& limits,
               std::vector<LeftOut>* leftOut)
      : layout_(layout),
        facts_(facts),
        objectsLeft_(limits.maxObjects),
        bytesLeft_(limits.maxFileBytes),
        leftOut_(leftOut),
        tooManyObjects_("expands past the bound of " + std::to_string(limits.maxObjects) + " objects"),
        tooManyBytes_("expands past the bound of " + std::to_string(limits.maxFileBytes) + " bytes of text and data") {}

  // The root dictionary at `object` (its own object counted first).
  std::optional<Dictionary> root(std::uint64_t object, bool& malformed) {
    take(1, 0);
    return dictionary(object, EntryPath{}, 1, malformed);
  }

 private:
  // The value of `object` at `depth` levels (where a list or dictionary
  // there would be): none when it is left out (noted) or, with `malformed`
  // set, when it does not fit the file.
  std::optional<Value> value(std::uint64_t object, const EntryPath& where, std::size_t depth, bool& malformed) {
    if (const char* why = beyondBounds(object, 0, 0)) return leaveOut(where, why);
    const auto at = layout_.start(object);
    if (!at) return broken(malformed);
    const ObjectKind kind = layout_.kind(*at);
    const bool container = kind == ObjectKind::array || kind == ObjectKind::set || kind == ObjectKind::dictionary;
    if (container && depth > kMaxNestingDepth) return leaveOut(where, tooDeep_.c_str());
    take(1, container ? 0 : facts_.bytes[object]);
    const unsigned low = layout_.low(*at);
    switch (kind) {
      case ObjectKind::simple:
        if (low == 0x8 || low == 0x9) return Value(low == 0x9);
        return leaveOut(where, low == 0 ? "a null, which settings do not hold" : "an object of an unknown kind");
      case ObjectKind::integer:
        return integer(*at, low, where, malformed);
      case ObjectKind::real:
        if (low == 2 && layout_.fits(*at + 1, 4))
          return Value(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(layout_.number(*at + 1, 4)))));
        if (low == 3 && layout_.fits(*at + 1, 8)) return Value(std::bit_cast<double>(layout_.number(*at + 1, 8)));
        if (low == 2 || low == 3) return broken(malformed);
        return leaveOut(where, "a real number of an unknown size");
      case ObjectKind::date:
        if (low != 3) return leaveOut(where, "a date of an unknown size");
        if (!layout_.fits(*at + 1, 8)) return broken(malformed);
        return Value(Date{std::bit_cast<double>(layout_.number(*at + 1, 8))});
      case ObjectKind::data: {
        std::uint64_t length = 0, contents = 0;
        if (!layout_.lengthAt(*at, length, contents) || !layout_.fits(contents, length)) return broken(malformed);
        const std::uint8_t* p = layout_.bytesAt(contents);
        return Value(Data(p, p + length));
      }
      case ObjectKind::asciiText:
      case ObjectKind::utf16Text:
        if (auto t = text(*at)) return Value(std::move(*t));
        return broken(malformed);
      case ObjectKind::uid:
        return leaveOut(where, "a UID, which settings do not hold");
      case ObjectKind::array:
      case ObjectKind::set:
        return list(object, where, depth, malformed);
      case ObjectKind::dictionary:
        // Built in place: GCC 12 at -O2 warns falsely (-Wmaybe-uninitialized)
        // when a temporary Value holding a container is moved into the optional.
        if (auto d = dictionary(object, where, depth, malformed)) return std::optional<Value>(std::in_place, std::move(*d));
        return std::nullopt;
    }
    return leaveOut(where, "an object of an unknown kind");
  }

  // An integer object: 1, 2 and 4 bytes are unsigned, 8 signed, and 16 a
  // signed 128-bit number, held when it is within 64 bits either way.
  std::optional<Value> integer(std::uint64_t at, unsigned low, const EntryPath& where, bool& malformed) {
    if (low > 4) return leaveOut(where, "an integer of an unknown size");
    const unsigned size = 1u << low;
    if (!layout_.fits(at + 1, size)) return broken(malformed);
    if (size < 16) {
      const std::uint64_t bits = layout_.number(at + 1, size);
      return Value(static_cast<std::int64_t>(bits));
    }
    const std::uint64_t high = layout_.number(at + 1, 8), bits = layout_.number(at + 9, 8);
    if (high == 0) return Value(static_cast<unsigned long long>(bits));
    if (high == std::numeric_limits<std::uint64_t>::max() && bits >> 63 == 1)
      return Value(static_cast<std::int64_t>(bits));
    return leaveOut(where, "an integer beyond 64 bits");
  }

  std::optional<Dictionary> dictionary(std::uint64_t object, const EntryPath& where, std::size_t depth,
                                       bool& malformed) {
    std::vector<std::uint64_t> children;
    bool container = false;
    std::uint64_t contentBytes = 0;
    if (!layout_.load(object, children, container, contentBytes)) return broken(malformed);
    const std::size_t entries = children.size() / 2;
    Dictionary dict;
    for (std::size_t i = 0; i < entries; ++i) {
      const std::uint64_t keyObject = children[i], valueObject = children[entries + i];
      const auto keyAt = layout_.start(keyObject);
      if (!keyAt) return broken(malformed);
      const ObjectKind keyKind = layout_.kind(*keyAt);
      if (keyKind != ObjectKind::asciiText && keyKind != ObjectKind::utf16Text) {
        leaveOut(EntryPath{&where, std::nullopt, i + 1, "entry"}, "a key that is not text");
        continue;
      }
      auto key = text(*keyAt);
      if (!key) return broken(malformed);
      const EntryPath here{&where, *key, 0};
      if (dict.count(*key)) {
        leaveOut(here, "a key that the dictionary holds already");
        continue;
      }
      // The key is an object of what is read as well: kept only with its value.
      if (const char* why = beyondBounds(valueObject, 1, facts_.bytes[keyObject])) {
        leaveOut(here, why);
        continue;
      }
      take(1, facts_.bytes[keyObject]);
      auto item = value(valueObject, here, depth + 1, malformed);
      if (malformed) return std::nullopt;
      if (item) dict.emplace_hint(dict.end(), std::move(*key), std::move(*item));
    }
    return dict;
  }

  std::optional<Value> list(std::uint64_t object, const EntryPath& where, std::size_t depth, bool& malformed) {
    std::vector<std::uint64_t> children;
    bool container = false;
    std::uint64_t contentBytes = 0;
    if (!layout_.load(object, children, container, contentBytes)) return broken(malformed);
    Array items;
    items.reserve(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
      auto item = value(children[i], EntryPath{&where, std::nullopt, i + 1}, depth + 1, malformed);
      if (malformed) return std::nullopt;
      if (item) items.push_back(std::move(*item));
    }
    return std::optional<Value>(std::in_place, std::move(items));
  }

  // Why `object` (with `moreObjects` and `moreBytes` that come with it) is
  // not read: the bound it would take what is read past; none when it fits.
  const char* beyondBounds(std::uint64_t object, std::uint64_t moreObjects, std::uint64_t moreBytes) const {
    if (saturatingSum(facts_.objects[object], moreObjects) > objectsLeft_) return tooManyObjects_.c_str();
    if (saturatingSum(facts_.bytes[object], moreBytes) > bytesLeft_) return tooManyBytes_.c_str();
    return nullptr;
  }
  // Counts what is made of an object.
  void take(std::uint64_t objects, std::uint64_t bytes) {
    objectsLeft_ -= std::min(objects, objectsLeft_);
    bytesLeft_ -= std::min(bytes, bytesLeft_);
  }

  // The text of an ASCII or UTF-16 object at `at`, whole: bytes of an ASCII
  // object that are not ASCII become U+FFFD, as any malformed text does.
  std::optional<std::string> text(std::uint64_t at) const {
    std::uint64_t length = 0, contents = 0;
    if (!layout_.lengthAt(at, length, contents)) return std::nullopt;
    const std::uint8_t* p = layout_.bytesAt(contents);
    if (layout_.kind(at) == ObjectKind::asciiText) {
      if (!layout_.fits(contents, length)) return std::nullopt;
      return detail::validUtf8(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length)));
    }
    if (length > std::numeric_limits<std::uint64_t>::max() / 2 || !layout_.fits(contents, 2 * length))
      return std::nullopt;
    return utf8FromUtf16(p, length);
  }

  std::nullopt_t leaveOut(const EntryPath& where, const char* why) {
    if (leftOut_) leftOut_->push_back({where.words(), why});
    return std::nullopt;
  }
  static std::nullopt_t broken(bool& malformed) {
    malformed = true;
    return std::nullopt;
  }

  const BinaryLayout& layout_;
  const ObjectFacts& facts_;
  std::uint64_t objectsLeft_, bytesLeft_;
  std::vector<LeftOut>* leftOut_;
  const std::string tooManyObjects_, tooManyBytes_, tooDeep_ = tooDeep();
};

// --- Writing -------------------------------------------------------------

void appendBigEndian(std::string& out, std::uint64_t v, unsigned size) {
  for (unsigned k = size; k-- > 0;) out += static_cast<char>(v >> (8 * k) & 0xFF);
}

// The fewest bytes (1, 2, 4 or 8) that hold `v`.
unsigned bytesFor(std::uint64_t v) {
  return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFFu ? 4 : 8;
}

// An integer object of an unsigned value in the fewest bytes.
void appendUnsigned(std::string& out, std::uint64_t v) {
  const unsigned size = bytesFor(v);
  out += static_cast<char>(marker(ObjectKind::integer, static_cast<unsigned>(std::countr_zero(size))));
  appendBigEndian(out, v, size);
}

// An object's marker with its length: in its low four bits, or after it.
void appendMarker(std::string& out, ObjectKind kind, std::uint64_t length) {
  if (length < 0xF) {
    out += static_cast<char>(marker(kind, static_cast<unsigned>(length)));
    return;
  }
  out += static_cast<char>(marker(kind, 0xF));
  appendUnsigned(out, length);
}

// Lays out the objects of a dictionary, each scalar of a few bytes once
// however often it occurs, then writes them with their offset table.
class BinaryWriter {
 public:
  std::string write(const Dictionary& root) {
    add(root);
    const std::uint64_t count = objects_.size();
    const unsigned refSize = bytesFor(count - 1);
    std::uint64_t size = kBinaryMagic.size();
    for (const Object& o : objects_) size += o.head.size() + o.tail.size() + o.refs.size() * refSize;
    const unsigned offsetSize = bytesFor(size);
    std::string out;
    out.reserve(static_cast<std::size_t>(size + count * offsetSize + BinaryLayout::kTrailer));
    out += kBinaryMagic;
    std::vector<std::uint64_t> offsets;
    offsets.reserve(static_cast<std::size_t>(count));
    for (const Object& o : objects_) {
      offsets.push_back(out.size());
      out += o.head;
      out += o.tail;
      for (std::uint64_t ref : o.refs) appendBigEndian(out, ref, refSize);
    }
    const std::uint64_t table = out.size();
    for (std::uint64_t offset : offsets) appendBigEndian(out, offset, offsetSize);
    out.append(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize);
    appendBigEndian(out, count, 8);
    appendBigEndian(out, 0, 8);  // the root is the first object
    appendBigEndian(out, table, 8);
    return out;
  }

 private:
  // A scalar in `head` (with a long text's or data's contents in `tail`,
  // taken from the value as it is), or a container's marker in `head` and
  // the objects it refers to in `refs`.
  struct Object {
    std::string head;
    std::string_view tail;
    std::vector<std::uint64_t> refs;
  };
  // Scalars this long or shorter are written once and referred to again.
  static constexpr std::size_t kSharedUpTo = 64;

  std::uint64_t scalar(std::string head, std::string_view tail = {}) {
    if (head.size() + tail.size() <= kSharedUpTo) {
      head.append(tail);
      const auto [it, fresh] = shared_.try_emplace(head, objects_.size());
      if (!fresh) return it->second;
      objects_.push_back({std::move(head), {}, {}});
    } else {
      objects_.push_back({std::move(head), tail, {}});
    }
    return objects_.size() - 1;
  }

  std::uint64_t text(const std::string& raw) {
    std::string head;
    if (plainAscii(raw)) {
      appendMarker(head, ObjectKind::asciiText, raw.size());
      return scalar(std::move(head), raw);
    }
    std::string units;
    const std::uint64_t count = utf16FromUtf8(detail::validUtf8(raw), units);
    appendMarker(head, ObjectKind::utf16Text, count);
    return scalar(head + units);
  }

  // The container's own slot comes before its contents, so the root is object 0.
  std::uint64_t container(ObjectKind kind, std::uint64_t length) {
    Object o;
    appendMarker(o.head, kind, length);
    objects_.push_back(std::move(o));
    return objects_.size() - 1;
  }

  std::uint64_t add(const Dictionary& dict) {
    const std::uint64_t self = container(ObjectKind::dictionary, dict.size());
    std::vector<std::uint64_t> refs(2 * dict.size());
    std::size_t i = 0;
    for (const auto& [key, item] : dict) {
      refs[i] = text(key);
      refs[dict.size() + i] = add(item);
      ++i;
    }
    objects_[self].refs = std::move(refs);
    return self;
  }

  std::uint64_t add(const Value& value) {
    struct Visit {
      BinaryWriter& w;
      std::uint64_t operator()(bool b) const { return w.scalar(std::string(1, static_cast<char>(marker(ObjectKind::simple, b ? 9 : 8)))); }
      std::uint64_t operator()(std::int64_t i) const {
        std::string head;
        if (i >= 0) {
          appendUnsigned(head, static_cast<std::uint64_t>(i));
        } else {
          head += static_cast<char>(marker(ObjectKind::integer, 3));
          appendBigEndian(head, static_cast<std::uint64_t>(i), 8);
        }
        return w.scalar(std::move(head));
      }
      // Above the signed range: the 16-byte form, a signed 128-bit number
      // whose high half is zero.
      std::uint64_t operator()(std::uint64_t u) const {
        std::string head(1, static_cast<char>(marker(ObjectKind::integer, 4)));
        appendBigEndian(head, 0, 8);
        appendBigEndian(head, u, 8);
        return w.scalar(std::move(head));
      }
      std::uint64_t operator()(double d) const {
        std::string head(1, static_cast<char>(marker(ObjectKind::real, 3)));
        appendBigEndian(head, std::bit_cast<std::uint64_t>(d), 8);
        return w.scalar(std::move(head));
      }
      std::uint64_t operator()(const std::string& s) const { return w.text(s); }
      std::uint64_t operator()(const Data& d) const {
        std::string head;
        appendMarker(head, ObjectKind::data, d.size());
        return w.scalar(std::move(head), std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
      }
      std::uint64_t operator()(const Date& d) const {
        std::string head(1, static_cast<char>(marker(ObjectKind::date, 3)));
        appendBigEndian(head, std::bit_cast<std::uint64_t>(d.seconds), 8);
        return w.scalar(std::move(head));
      }
      std::uint64_t operator()(const Array& a) const {
        const std::uint64_t self = w.container(ObjectKind::array, a.size());
        std::vector<std::uint64_t> refs;
        refs.reserve(a.size());
        for (const Value& item : a) refs.push_back(w.add(item));
        w.objects_[self].refs = std::move(refs);
        return self;
      }
      std::uint64_t operator()(const Dictionary& d) const { return w.add(d); }
    };
    return std::visit(Visit{*this}, value.storage());
  }

  std::vector<Object> objects_;
  std::unordered_map<std::string, std::uint64_t> shared_;
};

}  // namespace

bool isBinaryPlist(std::string_view bytes) { return bytes.starts_with(kBinaryMagic); }

std::string encodeBinaryPlist(const Dictionary& dict) { return BinaryWriter().write(dict); }

Bound binaryLayoutBound(const std::string& bytes, const ReadLimits& limits, std::string& error) {
  BinaryLayout layout(bytes);
  if (!layout.readTrailer()) {
    error = "not a property list";
    return Bound::malformed;
  }
  Bound failed = Bound::none;
  const auto facts = walkLayout(layout, limits.maxObjects, error, failed);
  if (!facts) return failed;
  const std::uint64_t top = layout.top();
  if (facts->objects[top] > limits.maxObjects) {
    error = "expands to more than " + std::to_string(limits.maxObjects) + " objects";
    return Bound::objects;
  }
  if (facts->bytes[top] > limits.maxFileBytes) {
    error = "expands to more than " + std::to_string(limits.maxFileBytes) + " bytes";
    return Bound::textBytes;
  }
  if (facts->levels[top] > kMaxNestingDepth) {
    error = tooDeep();
    return Bound::depth;
  }
  return Bound::none;
}

std::optional<Dictionary> decodeBinaryPlist(const std::string& bytes, const ReadLimits& limits, std::string& error,
                                            std::vector<LeftOut>* leftOut) {
  BinaryLayout layout(bytes);
  if (!layout.readTrailer()) {
    error = "not a property list";
    return std::nullopt;
  }
  Bound failed = Bound::none;
  const auto facts = walkLayout(layout, limits.maxObjects, error, failed);
  if (!facts) return std::nullopt;
  const auto top = layout.start(layout.top());
  if (!top || layout.kind(*top) != ObjectKind::dictionary) {
    error = "the root is not a dictionary";
    return std::nullopt;
  }
  bool malformed = false;
  std::vector<LeftOut> found;
  auto dict = BinaryReader(layout, *facts, limits, &found).root(layout.top(), malformed);
  if (malformed) {
    error = "not a property list";
    return std::nullopt;
  }
  if (leftOut) leftOut->insert(leftOut->end(), found.begin(), found.end());
  return dict;
}

}  // namespace platform::plistio
