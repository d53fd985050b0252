#include "platform/defaults/detail/binary_plist.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "platform/core/unicode_text.h"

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

// The low four bits of a simple object's marker.
enum class Simple : unsigned { null = 0x0, no = 0x8, yes = 0x9 };

// The low four bits of a marker whose length does not fit in them: the
// length follows, as an integer object.
constexpr unsigned kLengthFollows = 0xF;

// The low four bits of a number's, or a date's, marker: the power of two of
// its size in bytes.
constexpr unsigned sizePower(unsigned bytes) { return static_cast<unsigned>(std::countr_zero(bytes)); }
constexpr unsigned kFloatBytes = 4, kDoubleBytes = 8, kDateBytes = 8;
// An integer takes 1, 2, 4 or 8 bytes (the 8 signed), or 16: a signed
// 128-bit number, whose high half is written first.
constexpr unsigned kSignedIntegerBytes = 8, kWideIntegerBytes = 16;
// A length that follows a marker takes at most this many bytes.
constexpr unsigned kLongestLengthBytes = 8;

// Where the trailer's fields are, from its start.
constexpr std::uint64_t kOffsetSizeAt = 6, kRefSizeAt = 7, kCountAt = 8, kTopAt = 16, kTableAt = 24;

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
      platform::appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      platform::appendUtf8(out, kReplacementCharacter);
    } else {
      platform::appendUtf8(out, c);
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
    const auto [c, length] = platform::decodeUtf8At(text, i);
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
    offsetSize_ = byte(trailer + kOffsetSizeAt);
    refSize_ = byte(trailer + kRefSizeAt);
    count_ = number(trailer + kCountAt, kTopAt - kCountAt);
    top_ = number(trailer + kTopAt, kTableAt - kTopAt);
    table_ = number(trailer + kTableAt, kTrailer - kTableAt);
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

  // What an object refers to: a container's objects (a dictionary's keys,
  // then its values), or the bytes another object's contents take.
  struct Loaded {
    bool container = false;
    std::vector<std::uint64_t> children;
    std::uint64_t contentBytes = 0;
  };
  // None when the object does not fit the file.
  std::optional<Loaded> load(std::uint64_t object) const {
    const auto at = start(object);
    if (!at) return std::nullopt;
    Loaded loaded;
    const ObjectKind k = kind(*at);
    loaded.container = k == ObjectKind::array || k == ObjectKind::set || k == ObjectKind::dictionary;
    if (!loaded.container) {
      // A length beyond the file is refused when the object is read; here
      // it counts as the file's size at most, so that sums stay small.
      if (k == ObjectKind::data || k == ObjectKind::asciiText || k == ObjectKind::utf16Text)
        if (const auto extent = extentAt(*at))
          loaded.contentBytes = std::min(extent->length, table_) * (k == ObjectKind::utf16Text ? 2 : 1);
      return loaded;
    }
    const auto extent = extentAt(*at);
    if (!extent) return std::nullopt;
    const std::uint64_t entries = extent->length, refs = extent->contents;
    const std::uint64_t total = k == ObjectKind::dictionary ? 2 * entries : entries;
    if (entries > table_ || total > (table_ - refs) / refSize_) return std::nullopt;
    loaded.children.reserve(static_cast<std::size_t>(total));
    for (std::uint64_t i = 0; i < total; ++i) {
      const std::uint64_t child = number(refs + i * refSize_, refSize_);
      if (child >= count_) return std::nullopt;
      loaded.children.push_back(child);
    }
    return loaded;
  }

  // The length an object's marker gives (its low four bits, or the integer
  // object after it) and where the object's contents start.
  struct Extent {
    std::uint64_t length = 0;
    std::uint64_t contents = 0;
  };
  // The extent of the object at `at`; none when the integer of its length
  // is malformed or does not fit before the table.
  std::optional<Extent> extentAt(std::uint64_t at) const {
    Extent extent{low(at), at + 1};
    if (extent.length != kLengthFollows) return extent;
    const std::uint64_t lengthAt = extent.contents;
    if (lengthAt >= table_ || kind(lengthAt) != ObjectKind::integer || (1u << low(lengthAt)) > kLongestLengthBytes)
      return std::nullopt;
    const unsigned size = 1u << low(lengthAt);
    if (lengthAt + 1 + size > table_) return std::nullopt;
    extent.length = number(lengthAt + 1, size);
    extent.contents = lengthAt + 1 + size;
    return extent;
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

// What the walk of a file's object graph gave: the facts of its objects,
// or the bound it refuses the file for (malformed, or objects) and why.
struct LayoutWalk {
  std::optional<ObjectFacts> facts;
  Bound refused = Bound::none;
  std::string why;
};

// Walks the object graph of a binary property list before it is read: every
// offset and reference inside the file, no container that contains itself,
// and the facts of each object. The file is refused when the layout does
// not hold together (malformed) or it holds more objects than `maxObjects`
// (objects: the walk keeps a few facts for every object, so such a file is
// refused before any are kept, whatever its trailer claims). Walked without
// recursion; each object once.
LayoutWalk walkLayout(const BinaryLayout& layout, std::uint64_t maxObjects) {
  const std::uint64_t count = layout.count(), top = layout.top();
  if (count > maxObjects) return {std::nullopt, Bound::objects, "holds more than " + std::to_string(maxObjects) + " objects"};
  const LayoutWalk malformed{std::nullopt, Bound::malformed, "not a property list"};
  ObjectFacts facts;
  facts.levels.assign(static_cast<std::size_t>(count), 0);
  facts.objects.assign(static_cast<std::size_t>(count), 1);
  facts.bytes.assign(static_cast<std::size_t>(count), 0);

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
  auto loaded = layout.load(top);
  if (!loaded) return malformed;
  state[top] = done;
  facts.bytes[top] = loaded->contentBytes;
  if (loaded->container) {
    state[top] = open;
    path.push_back({top, std::move(loaded->children)});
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
    if (state[child] == open) return {std::nullopt, Bound::malformed, "a list or dictionary contains itself"};
    if (state[child] == done) {
      add(f, child);
      continue;
    }
    loaded = layout.load(child);
    if (!loaded) return malformed;
    state[child] = done;  // no levels and one object unless it is a container
    if (!loaded->container) {
      facts.bytes[child] = loaded->contentBytes;
      add(f, child);
      continue;
    }
    state[child] = open;
    path.push_back({child, std::move(loaded->children)});
  }
  return {std::move(facts), Bound::none, {}};
}

std::string tooDeep() { return "nested more than " + std::to_string(kMaxNestingDepth) + " levels deep"; }

// Reads the objects of a file whose layout walkLayout has checked. What is
// made stays within the bounds: a value that would take what is read past
// the objects or the bytes of text and data that `limits` allow, or a list
// or dictionary nested deeper than kMaxNestingDepth, is left out on its own
// (noted), and the rest is read. So the reader recurses no deeper than that.
// An object that does not fit the file makes the whole file malformed: the
// read stops there and gives nothing.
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

  // The root dictionary at `object` (its own object counted first); none
  // when the file is malformed.
  std::optional<Dictionary> root(std::uint64_t object) {
    take(1, 0);
    auto dict = dictionary(object, EntryPath{}, 1);
    if (malformed_) return std::nullopt;
    return dict;
  }

 private:
  // The value of `object` at `depth` levels (where a list or dictionary
  // there would be): none when it is left out (noted) or malformed.
  std::optional<Value> value(std::uint64_t object, const EntryPath& where, std::size_t depth) {
    if (const char* why = beyondBounds(object, 0, 0)) return leaveOut(where, why);
    const auto at = layout_.start(object);
    if (!at) return broken();
    const ObjectKind kind = layout_.kind(*at);
    const bool container = kind == ObjectKind::array || kind == ObjectKind::set || kind == ObjectKind::dictionary;
    if (container && depth > kMaxNestingDepth) return leaveOut(where, tooDeep_.c_str());
    take(1, container ? 0 : facts_.bytes[object]);
    const unsigned low = layout_.low(*at);
    switch (kind) {
      case ObjectKind::simple:
        if (low == static_cast<unsigned>(Simple::no) || low == static_cast<unsigned>(Simple::yes))
          return Value(low == static_cast<unsigned>(Simple::yes));
        return leaveOut(where, low == static_cast<unsigned>(Simple::null) ? "a null, which settings do not hold"
                                                                          : "an object of an unknown kind");
      case ObjectKind::integer:
        return integer(*at, where);
      case ObjectKind::real:
        if (low == sizePower(kFloatBytes) && layout_.fits(*at + 1, kFloatBytes))
          return Value(static_cast<double>(
              std::bit_cast<float>(static_cast<std::uint32_t>(layout_.number(*at + 1, kFloatBytes)))));
        if (low == sizePower(kDoubleBytes) && layout_.fits(*at + 1, kDoubleBytes))
          return Value(std::bit_cast<double>(layout_.number(*at + 1, kDoubleBytes)));
        if (low == sizePower(kFloatBytes) || low == sizePower(kDoubleBytes)) return broken();
        return leaveOut(where, "a real number of an unknown size");
      case ObjectKind::date:
        if (low != sizePower(kDateBytes)) return leaveOut(where, "a date of an unknown size");
        if (!layout_.fits(*at + 1, kDateBytes)) return broken();
        return Value(Date{std::bit_cast<double>(layout_.number(*at + 1, kDateBytes))});
      case ObjectKind::data: {
        const auto extent = layout_.extentAt(*at);
        if (!extent || !layout_.fits(extent->contents, extent->length)) return broken();
        const std::uint8_t* p = layout_.bytesAt(extent->contents);
        return Value(Data(p, p + extent->length));
      }
      case ObjectKind::asciiText:
      case ObjectKind::utf16Text:
        if (auto t = text(*at)) return Value(std::move(*t));
        return broken();
      case ObjectKind::uid:
        return leaveOut(where, "a UID, which settings do not hold");
      case ObjectKind::array:
      case ObjectKind::set:
        return list(object, where, depth);
      case ObjectKind::dictionary:
        // Built in place: GCC 12 at -O2 warns falsely (-Wmaybe-uninitialized)
        // when a temporary Value holding a container is moved into the optional.
        if (auto d = dictionary(object, where, depth)) return std::optional<Value>(std::in_place, std::move(*d));
        return std::nullopt;
    }
    return leaveOut(where, "an object of an unknown kind");
  }

  // An integer object: held when it is within 64 bits, signed or not.
  std::optional<Value> integer(std::uint64_t at, const EntryPath& where) {
    const unsigned low = layout_.low(at);
    if (low > sizePower(kWideIntegerBytes)) return leaveOut(where, "an integer of an unknown size");
    const unsigned size = 1u << low;
    if (!layout_.fits(at + 1, size)) return broken();
    if (size < kWideIntegerBytes) {
      const std::uint64_t bits = layout_.number(at + 1, size);
      return Value(static_cast<std::int64_t>(bits));
    }
    constexpr unsigned half = kWideIntegerBytes / 2;
    const std::uint64_t high = layout_.number(at + 1, half), bits = layout_.number(at + 1 + half, half);
    if (high == 0) return Value(static_cast<unsigned long long>(bits));
    if (high == std::numeric_limits<std::uint64_t>::max() && bits >> 63 == 1)
      return Value(static_cast<std::int64_t>(bits));
    return leaveOut(where, "an integer beyond 64 bits");
  }

  std::optional<Dictionary> dictionary(std::uint64_t object, const EntryPath& where, std::size_t depth) {
    const auto loaded = layout_.load(object);
    if (!loaded) return broken();
    const std::vector<std::uint64_t>& children = loaded->children;
    const std::size_t entries = children.size() / 2;
    Dictionary dict;
    for (std::size_t i = 0; i < entries; ++i) {
      const std::uint64_t keyObject = children[i], valueObject = children[entries + i];
      const auto keyAt = layout_.start(keyObject);
      if (!keyAt) return broken();
      const ObjectKind keyKind = layout_.kind(*keyAt);
      if (keyKind != ObjectKind::asciiText && keyKind != ObjectKind::utf16Text) {
        leaveOut(EntryPath{&where, std::nullopt, i + 1, "entry"}, "a key that is not text");
        continue;
      }
      auto key = text(*keyAt);
      if (!key) return broken();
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
      auto item = value(valueObject, here, depth + 1);
      if (malformed_) return std::nullopt;
      if (item) dict.emplace_hint(dict.end(), std::move(*key), std::move(*item));
    }
    return dict;
  }

  std::optional<Value> list(std::uint64_t object, const EntryPath& where, std::size_t depth) {
    const auto loaded = layout_.load(object);
    if (!loaded) return broken();
    Array items;
    items.reserve(loaded->children.size());
    for (std::size_t i = 0; i < loaded->children.size(); ++i) {
      auto item = value(loaded->children[i], EntryPath{&where, std::nullopt, i + 1}, depth + 1);
      if (malformed_) return std::nullopt;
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
    const auto extent = layout_.extentAt(at);
    if (!extent) return std::nullopt;
    const std::uint8_t* p = layout_.bytesAt(extent->contents);
    if (layout_.kind(at) == ObjectKind::asciiText) {
      if (!layout_.fits(extent->contents, extent->length)) return std::nullopt;
      return platform::validUtf8(
          std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(extent->length)));
    }
    if (extent->length > std::numeric_limits<std::uint64_t>::max() / 2 || !layout_.fits(extent->contents, 2 * extent->length))
      return std::nullopt;
    return utf8FromUtf16(p, extent->length);
  }

  std::nullopt_t leaveOut(const EntryPath& where, const char* why) {
    if (leftOut_) leftOut_->push_back({where.words(), why});
    return std::nullopt;
  }
  std::nullopt_t broken() {
    malformed_ = true;
    return std::nullopt;
  }

  const BinaryLayout& layout_;
  const ObjectFacts& facts_;
  std::uint64_t objectsLeft_, bytesLeft_;
  std::vector<LeftOut>* leftOut_;
  bool malformed_ = false;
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
  out += static_cast<char>(marker(ObjectKind::integer, sizePower(size)));
  appendBigEndian(out, v, size);
}

// An object's marker with its length: in its low four bits, or after it.
void appendMarker(std::string& out, ObjectKind kind, std::uint64_t length) {
  if (length < kLengthFollows) {
    out += static_cast<char>(marker(kind, static_cast<unsigned>(length)));
    return;
  }
  out += static_cast<char>(marker(kind, kLengthFollows));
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
    out.append(kOffsetSizeAt, '\0');  // the trailer's unused start
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize);
    appendBigEndian(out, count, kTopAt - kCountAt);
    appendBigEndian(out, 0, kTableAt - kTopAt);  // the root is the first object
    appendBigEndian(out, table, BinaryLayout::kTrailer - kTableAt);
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
    const std::uint64_t count = utf16FromUtf8(platform::validUtf8(raw), units);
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
      std::uint64_t operator()(bool b) const {
        const Simple simple = b ? Simple::yes : Simple::no;
        return w.scalar(std::string(1, static_cast<char>(marker(ObjectKind::simple, static_cast<unsigned>(simple)))));
      }
      std::uint64_t operator()(std::int64_t i) const {
        std::string head;
        if (i >= 0) {
          appendUnsigned(head, static_cast<std::uint64_t>(i));
        } else {
          head += static_cast<char>(marker(ObjectKind::integer, sizePower(kSignedIntegerBytes)));
          appendBigEndian(head, static_cast<std::uint64_t>(i), kSignedIntegerBytes);
        }
        return w.scalar(std::move(head));
      }
      // Above the signed range: the 16-byte form, a signed 128-bit number
      // whose high half is zero.
      std::uint64_t operator()(std::uint64_t u) const {
        std::string head(1, static_cast<char>(marker(ObjectKind::integer, sizePower(kWideIntegerBytes))));
        appendBigEndian(head, 0, kWideIntegerBytes / 2);
        appendBigEndian(head, u, kWideIntegerBytes / 2);
        return w.scalar(std::move(head));
      }
      std::uint64_t operator()(double d) const {
        std::string head(1, static_cast<char>(marker(ObjectKind::real, sizePower(kDoubleBytes))));
        appendBigEndian(head, std::bit_cast<std::uint64_t>(d), kDoubleBytes);
        return w.scalar(std::move(head));
      }
      std::uint64_t operator()(const std::string& s) const { return w.text(s); }
      std::uint64_t operator()(const Data& d) const {
        std::string head;
        appendMarker(head, ObjectKind::data, d.size());
        return w.scalar(std::move(head), std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
      }
      std::uint64_t operator()(const Date& d) const {
        std::string head(1, static_cast<char>(marker(ObjectKind::date, sizePower(kDateBytes))));
        appendBigEndian(head, std::bit_cast<std::uint64_t>(d.seconds), kDateBytes);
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
  const LayoutWalk walk = walkLayout(layout, limits.maxObjects);
  error = walk.why;
  if (!walk.facts) return walk.refused;
  const std::uint64_t top = layout.top();
  if (walk.facts->objects[top] > limits.maxObjects) {
    error = "expands to more than " + std::to_string(limits.maxObjects) + " objects";
    return Bound::objects;
  }
  if (walk.facts->bytes[top] > limits.maxFileBytes) {
    error = "expands to more than " + std::to_string(limits.maxFileBytes) + " bytes";
    return Bound::textBytes;
  }
  if (walk.facts->levels[top] > kMaxNestingDepth) {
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
  const LayoutWalk walk = walkLayout(layout, limits.maxObjects);
  if (!walk.facts) {
    error = walk.why;
    return std::nullopt;
  }
  const auto top = layout.start(layout.top());
  if (!top || layout.kind(*top) != ObjectKind::dictionary) {
    error = "the root is not a dictionary";
    return std::nullopt;
  }
  std::vector<LeftOut> found;
  auto dict = BinaryReader(layout, *walk.facts, limits, &found).root(layout.top());
  if (!dict) {
    error = "not a property list";
    return std::nullopt;
  }
  if (leftOut) leftOut->insert(leftOut->end(), found.begin(), found.end());
  return dict;
}

}  // namespace platform::plistio
