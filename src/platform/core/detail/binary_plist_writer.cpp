// The binary property-list writer: the store's values, and the entries it
// keeps on disk as the file they were read from held them.
#include "platform/core/detail/binary_plist.h"

#include <algorithm>
#include <bit>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include "platform/core/unicode_text.h"
#include "platform/core/detail/binary_format.h"

namespace platform::core_detail::plistio {
namespace {

using namespace bplist;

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
  std::string write(const Dictionary& root, const KeptEntries& kept) {
    addRoot(root, kept);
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

  // The root: the entries of `dict`, then those kept (of a binary file:
  // what another format holds has no form here), so that a reader takes
  // the first whatever it makes of the others.
  void addRoot(const Dictionary& dict, const KeptEntries& kept) {
    const auto binary = static_cast<std::size_t>(
        std::count_if(kept.begin(), kept.end(), [](const KeptEntry& e) { return e.objects != nullptr; }));
    const std::uint64_t entries = dict.size() + binary;
    const std::uint64_t self = container(ObjectKind::dictionary, entries);
    std::vector<std::uint64_t> refs(static_cast<std::size_t>(2 * entries));
    std::size_t i = 0;
    for (const auto& [key, item] : dict) {
      refs[i] = text(key);
      refs[entries + i] = add(item);
      ++i;
    }
    for (const KeptEntry& entry : kept) {
      if (!entry.objects) continue;
      refs[i] = addRaw(*entry.objects, entry.keyObject);
      refs[entries + i] = addRaw(*entry.objects, entry.valueObject);
      ++i;
    }
    objects_[self].refs = std::move(refs);
  }

  // The object `top` of `raw` with all it refers to, each object written
  // once however often it is referred to; without recursion, however deep.
  std::uint64_t addRaw(const RawObjects& raw, std::uint32_t top) {
    auto& written = rawWritten_[&raw];
    if (written.empty()) written.assign(raw.objects.size(), kNotWritten);
    // Depth first; a container's own slot is taken once its contents have theirs.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> path;  // a container and its next object
    auto visit = [&](std::uint32_t index) {
      if (written[index] != kNotWritten) return;
      const RawObjects::Object& o = raw.objects[index];
      if (o.container)
        path.emplace_back(index, 0);
      else
        written[index] = scalar({}, raw.bytesOf(o));
    };
    visit(top);
    while (!path.empty()) {
      auto& [index, next] = path.back();
      const RawObjects::Object& o = raw.objects[index];
      if (next < o.contentsLength) {
        visit(raw.contentOf(o, next++));
        continue;
      }
      const auto kind = static_cast<ObjectKind>(static_cast<std::uint8_t>(raw.bytesOf(o)[0]) >> 4);
      const std::uint64_t self = container(kind, kind == ObjectKind::dictionary ? o.contentsLength / 2 : o.contentsLength);
      std::vector<std::uint64_t> refs(static_cast<std::size_t>(o.contentsLength));
      for (std::uint64_t i = 0; i < o.contentsLength; ++i) refs[i] = written[raw.contentOf(o, i)];
      objects_[self].refs = std::move(refs);
      written[index] = self;
      path.pop_back();
    }
    return written[top];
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
  // Each kept object written, by its place among the objects it was read with.
  static constexpr std::uint64_t kNotWritten = ~std::uint64_t{0};
  std::unordered_map<const RawObjects*, std::vector<std::uint64_t>> rawWritten_;
};

}  // namespace

std::string encodeBinaryPlist(const Dictionary& dict, const KeptEntries& kept) {
  return BinaryWriter().write(dict, kept);
}

}  // namespace platform::core_detail::plistio
