// Internal to the property-list readers and writers: the binary format's
// markers and layout ("bplist00"), shared by the reader and the writer.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::core_detail::plistio::bplist {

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

constexpr bool isContainer(ObjectKind kind) {
  return kind == ObjectKind::array || kind == ObjectKind::set || kind == ObjectKind::dictionary;
}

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
  // Where the offset table starts: every object lies before it.
  std::uint64_t table() const { return table_; }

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
    loaded.container = isContainer(k);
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

}  // namespace platform::core_detail::plistio::bplist
