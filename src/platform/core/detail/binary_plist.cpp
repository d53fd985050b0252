#include "platform/core/detail/binary_plist.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "platform/core/unicode_text.h"
#include "platform/core/detail/binary_format.h"

namespace platform::core_detail::plistio {
namespace {

using namespace bplist;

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
// and the facts of each object. The file is refused when the layout does
// not hold together (malformed) or it holds more objects than `maxObjects`
// (objects: the walk keeps a few facts for every object, so such a file is
// refused before any are kept, whatever its trailer claims). Walked without
// recursion; each object once. The facts of its objects, or the bound it
// refuses the file for (malformed, or objects) and why.
Result<ObjectFacts, BoundPassed> walkLayout(const BinaryLayout& layout, std::uint64_t maxObjects) {
  const std::uint64_t count = layout.count(), top = layout.top();
  if (count > maxObjects)
    return failure(BoundPassed{Bound::objects, "holds more than " + std::to_string(maxObjects) + " objects"});
  const auto malformed = failure(BoundPassed{Bound::malformed, "not a property list"});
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
    if (state[child] == open) return failure(BoundPassed{Bound::malformed, "a list or dictionary contains itself"});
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
  return facts;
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
               std::vector<LeftOut>& leftOut)
      : layout_(layout),
        facts_(facts),
        objectsLeft_(limits.maxObjects),
        bytesLeft_(limits.maxFileBytes),
        leftOut_(&leftOut),
        tooManyObjects_("expands past the bound of " + std::to_string(limits.maxObjects) + " objects"),
        tooManyBytes_("expands past the bound of " + std::to_string(limits.maxFileBytes) + " bytes of text and data"),
        aNull_("a null, " + std::string(limits.notHeld)),
        aUid_("a UID, " + std::string(limits.notHeld)) {}

  // An entry of the root that holds what was left out: its objects, its
  // key's text (none when that is not text), and whether the dictionary
  // read holds what could be read of its value.
  struct RootNote {
    std::uint64_t keyObject = 0, valueObject = 0;
    std::optional<std::string> key;
    bool partlyRead = false;
    std::size_t entry = 0;  // its place among the root's entries
  };

  // The root dictionary at `object` (its own object counted first); none
  // when the file is malformed. Its entries that hold what was left out go
  // to `notes`.
  std::optional<Dictionary> root(std::uint64_t object, std::vector<RootNote>& notes) {
    take(1, 0);
    notes_ = &notes;
    auto dict = dictionary(object, EntryPath{}, 1);
    if (malformed_) return std::nullopt;
    // In the file's order: the first entry of a key that repeats is noted
    // when the repeat is found.
    std::stable_sort(notes.begin(), notes.end(), [](const RootNote& a, const RootNote& b) { return a.entry < b.entry; });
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
    const bool container = isContainer(kind);
    if (container && depth > kMaxNestingDepth) return leaveOut(where, tooDeep_.c_str());
    take(1, container ? 0 : facts_.bytes[object]);
    const unsigned low = layout_.low(*at);
    switch (kind) {
      case ObjectKind::simple:
        if (low == static_cast<unsigned>(Simple::no) || low == static_cast<unsigned>(Simple::yes))
          return Value(low == static_cast<unsigned>(Simple::yes));
        return leaveOut(where, low == static_cast<unsigned>(Simple::null) ? aNull_.c_str()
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
        return leaveOut(where, aUid_.c_str());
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
    // At the root, each entry that holds what is left out is noted, and
    // each of a key that repeats: the first (read, or left out itself) as
    // well as the others, so that none of them is taken for the key's value.
    std::vector<RootNote>* notes = depth == 1 ? notes_ : nullptr;
    Dictionary dict;
    // The keys so far, each with its first entry and whether that is noted.
    struct FirstEntry {
      std::size_t entry;
      bool noted;
    };
    std::unordered_map<std::string, FirstEntry> seen;
    for (std::size_t i = 0; i < entries; ++i) {
      const std::uint64_t keyObject = children[i], valueObject = children[entries + i];
      const std::size_t leftBefore = leftOut_->size();
      auto note = [&](std::optional<std::string> key, bool partlyRead) {
        if (notes) notes->push_back({keyObject, valueObject, std::move(key), partlyRead, i});
      };
      const auto keyAt = layout_.start(keyObject);
      if (!keyAt) return broken();
      const ObjectKind keyKind = layout_.kind(*keyAt);
      if (keyKind != ObjectKind::asciiText && keyKind != ObjectKind::utf16Text) {
        leaveOut(EntryPath{&where, std::nullopt, i + 1, "entry"}, "a key that is not text");
        note(std::nullopt, false);
        continue;
      }
      auto key = text(*keyAt);
      if (!key) return broken();
      const EntryPath here{&where, *key, 0};
      const auto [first, fresh] = seen.try_emplace(*key, FirstEntry{i, false});
      if (!fresh) {
        leaveOut(here, "a key that the dictionary holds already");
        if (notes && !first->second.noted) {
          const std::size_t at = first->second.entry;
          notes->push_back({children[at], children[entries + at], *key, dict.contains(*key), at});
        }
        first->second.noted = true;
        note(std::move(key), false);
        continue;
      }
      // The key is an object of what is read as well: kept only with its value.
      if (const char* why = beyondBounds(valueObject, 1, facts_.bytes[keyObject])) {
        leaveOut(here, why);
        note(std::move(key), false);
        first->second.noted = true;
        continue;
      }
      take(1, facts_.bytes[keyObject]);
      auto item = value(valueObject, here, depth + 1);
      if (malformed_) return std::nullopt;
      if (leftOut_->size() != leftBefore) {
        note(*key, item.has_value());
        first->second.noted = true;
      }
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
    leftOut_->push_back({where.words(), why});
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
  std::vector<RootNote>* notes_ = nullptr;
  bool malformed_ = false;
  const std::string tooManyObjects_, tooManyBytes_, aNull_, aUid_, tooDeep_ = tooDeep();
};

// Copies the objects of the entries a read keeps as the file holds them:
// each object once, however often it is referred to, without recursion
// however deep. A scalar is its bytes: as many as its marker says (for a
// kind whose marker does not say, up to where the next object of the file
// starts, which a file written from the copy gives back the same); one
// whose bytes run past the objects' part of the file cannot be copied.
class RawCopier {
 public:
  explicit RawCopier(const BinaryLayout& layout) : layout_(layout) {}

  // The copy of `object` (of a file whose layout walkLayout has checked)
  // with what it refers to; none when an object cannot be copied.
  std::optional<std::uint32_t> copy(std::uint64_t object) {
    if (copied_.empty()) copied_.assign(static_cast<std::size_t>(layout_.count()), kNotCopied);
    // Depth first; a container is copied once its contents are.
    struct Frame {
      std::uint64_t object;
      std::vector<std::uint64_t> children;
      std::size_t next = 0;
    };
    std::vector<Frame> path;
    auto visit = [&](std::uint64_t o) {
      if (copied_[o] != kNotCopied) return true;
      const std::uint64_t at = *layout_.start(o);
      if (isContainer(layout_.kind(at))) {
        path.push_back({o, std::move(layout_.load(o)->children)});
        return true;
      }
      const auto size = scalarSize(at);
      if (!size) return false;
      add(o, std::string_view(reinterpret_cast<const char*>(layout_.bytesAt(at)), static_cast<std::size_t>(*size)), {},
          false);
      return true;
    };
    if (!visit(object)) return std::nullopt;
    while (!path.empty()) {
      Frame& f = path.back();
      if (f.next < f.children.size()) {
        if (!visit(f.children[f.next++])) return std::nullopt;
        continue;
      }
      const char marker = static_cast<char>(layout_.byte(*layout_.start(f.object)) & 0xF0);
      add(f.object, std::string_view(&marker, 1), f.children, true);
      path.pop_back();
    }
    return copied_[object];
  }

  std::shared_ptr<const RawObjects> objects() { return std::move(raw_); }

 private:
  static constexpr std::uint32_t kNotCopied = ~std::uint32_t{0};

  // Adds the copy of `object`: a scalar's bytes, or a container's marker and its (copied) contents.
  void add(std::uint64_t object, std::string_view bytes, const std::vector<std::uint64_t>& children, bool container) {
    RawObjects& raw = *raw_;
    copied_[object] = static_cast<std::uint32_t>(raw.objects.size());
    raw.objects.push_back({raw.bytes.size(), bytes.size(), raw.contents.size(), children.size(), container});
    raw.bytes.append(bytes);
    for (std::uint64_t child : children) raw.contents.push_back(copied_[child]);
  }

  // How many bytes the scalar at `at` takes; none when they run past the objects.
  std::optional<std::uint64_t> scalarSize(std::uint64_t at) {
    const unsigned low = layout_.low(at);
    std::optional<std::uint64_t> size;
    switch (layout_.kind(at)) {
      case ObjectKind::simple:
        if (low == static_cast<unsigned>(Simple::null) || low == static_cast<unsigned>(Simple::no) ||
            low == static_cast<unsigned>(Simple::yes) || low == kFill)
          size = 1;
        break;
      case ObjectKind::integer:
      case ObjectKind::real:
      case ObjectKind::date:
        size = 1 + (std::uint64_t{1} << low);
        break;
      case ObjectKind::uid:
        size = 2 + low;  // its number takes one byte more than the low four bits say
        break;
      case ObjectKind::data:
      case ObjectKind::asciiText:
      case ObjectKind::utf16Text: {
        const auto extent = layout_.extentAt(at);
        const unsigned unit = layout_.kind(at) == ObjectKind::utf16Text ? 2 : 1;
        if (!extent || extent->length > layout_.table() / unit) return std::nullopt;
        size = extent->contents - at + extent->length * unit;
        break;
      }
      default:
        break;
    }
    if (size) return layout_.fits(at, *size) ? size : std::nullopt;
    return nextStart(at) - at;
  }

  // Where the first object of the file after `at` starts (or the offset
  // table, after the last).
  std::uint64_t nextStart(std::uint64_t at) {
    if (starts_.empty()) {
      for (std::uint64_t o = 0; o < layout_.count(); ++o)
        if (const auto start = layout_.start(o)) starts_.push_back(*start);
      starts_.push_back(layout_.table());
      std::sort(starts_.begin(), starts_.end());
    }
    return *std::upper_bound(starts_.begin(), starts_.end(), at);
  }

  // The low four bits of a simple object that fills a gap.
  static constexpr unsigned kFill = 0xF;

  const BinaryLayout& layout_;
  std::shared_ptr<RawObjects> raw_ = std::make_shared<RawObjects>();
  std::vector<std::uint32_t> copied_;  // by object of the file, its copy's place (kNotCopied)
  std::vector<std::uint64_t> starts_;
};

}  // namespace

bool isBinaryPlist(std::string_view bytes) { return bytes.starts_with(kBinaryMagic); }

bool sameRawObjects(const RawObjects& a, std::uint32_t ia, const RawObjects& b, std::uint32_t ib) {
  // Each pair compared once: objects shared many times cost no more.
  std::unordered_set<std::uint64_t> seen;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{ia, ib}};
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    if (!seen.insert(std::uint64_t{x} << 32 | y).second) continue;
    const RawObjects::Object &ox = a.objects[x], &oy = b.objects[y];
    if (ox.container != oy.container || a.bytesOf(ox) != b.bytesOf(oy) || ox.contentsLength != oy.contentsLength)
      return false;
    for (std::uint64_t i = 0; i < ox.contentsLength; ++i) stack.emplace_back(a.contentOf(ox, i), b.contentOf(oy, i));
  }
  return true;
}

Result<void, BoundPassed> binaryLayoutWithin(const std::string& bytes, const ReadLimits& limits) {
  BinaryLayout layout(bytes);
  if (!layout.readTrailer()) return failure(BoundPassed{Bound::malformed, "not a property list"});
  const auto facts = walkLayout(layout, limits.maxObjects);
  if (!facts) return failure(facts.error());
  const std::uint64_t top = layout.top();
  if (facts->objects[top] > limits.maxObjects)
    return failure(
        BoundPassed{Bound::objects, "expands to more than " + std::to_string(limits.maxObjects) + " objects"});
  if (facts->bytes[top] > limits.maxFileBytes)
    return failure(
        BoundPassed{Bound::textBytes, "expands to more than " + std::to_string(limits.maxFileBytes) + " bytes"});
  if (facts->levels[top] > kMaxNestingDepth) return failure(BoundPassed{Bound::depth, tooDeep()});
  return {};
}

Result<Reading> decodeBinaryPlist(const std::string& bytes, const ReadLimits& limits, Keep keep) {
  BinaryLayout layout(bytes);
  if (!layout.readTrailer()) return failure("not a property list");
  const auto facts = walkLayout(layout, limits.maxObjects);
  if (!facts) return failure(facts.error().why);
  const auto top = layout.start(layout.top());
  if (!top || layout.kind(*top) != ObjectKind::dictionary) return failure("the root is not a dictionary");
  Reading read;
  std::vector<BinaryReader::RootNote> notes;
  auto dict = BinaryReader(layout, *facts, limits, read.leftOut).root(layout.top(), notes);
  if (!dict) return failure("not a property list");
  if (keep == Keep::unread && !notes.empty()) {
    RawCopier copier(layout);
    for (BinaryReader::RootNote& note : notes) {
      const auto key = copier.copy(note.keyObject), value = copier.copy(note.valueObject);
      if (!key || !value) return failure("not a property list");
      read.kept.push_back({std::move(note.key), nullptr, *key, *value, {}, note.partlyRead});
    }
    const auto objects = copier.objects();
    for (KeptEntry& entry : read.kept) entry.objects = objects;
  }
  read.dictionary = std::move(*dict);
  return read;
}

}  // namespace platform::core_detail::plistio
