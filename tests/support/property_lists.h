// Property lists built byte by byte, as other tools may write them, for tests
// of the readers.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane_test {

// A binary property list {"a": L1} where each of `levels` lists holds `width`
// (below 15) references to the list below it, and the lowest list `width`
// references to one integer. Small as it is, it reads as 1 + 1 + width +
// width^2 + ... + width^(levels+1) objects: nine levels of ten make 170 bytes
// that expand to over a billion.
inline std::string sharedListsPlist(int levels, int width) {
  std::string out = "bplist00";
  std::vector<std::size_t> offsets;
  offsets.push_back(out.size());
  out += "\xD1\x01\x02";  // one entry: key 1, value 2
  offsets.push_back(out.size());
  out += "\x51" "a";
  for (int level = 0; level < levels; ++level) {
    offsets.push_back(out.size());
    out += static_cast<char>(0xA0 | width);
    out += std::string(static_cast<std::size_t>(width), static_cast<char>(3 + level));
  }
  offsets.push_back(out.size());
  out += "\x10\x01";  // the integer 1
  const std::size_t table = out.size();
  for (auto o : offsets) out += {static_cast<char>(o >> 8), static_cast<char>(o & 0xFF)};
  auto u64 = [](std::uint64_t v) {
    std::string s;
    for (int i = 7; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
    return s;
  };
  out += std::string(6, '\0') + "\x02\x01" + u64(offsets.size()) + u64(0) + u64(table);
  return out;
}

// A binary property list put together object by object, as another tool may
// write one: text in ASCII or UTF-16 form as it is given (U+0000 included),
// objects shared by several references, and kinds the settings store does
// not hold (UIDs, nulls, keys that are not text). Objects are numbered in the
// order they are added; any of them may be the top one.
class BinaryPlistBuilder {
 public:
  using Object = std::size_t;

  // ASCII text, byte for byte.
  Object ascii(const std::string& text) { return scalar(marked(0x5, text.size()) + text); }
  // UTF-16 text, given as UTF-8 (well-formed; U+0000 included).
  Object utf16(const std::string& utf8) {
    std::string units;
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size();) {
      const auto lead = static_cast<unsigned char>(utf8[i]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      std::uint32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
      for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
        c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      i += length;
      auto put = [&](std::uint32_t u) {
        units += static_cast<char>(u >> 8);
        units += static_cast<char>(u & 0xFF);
        ++count;
      };
      if (c >= 0x10000) {
        put(0xD800 + ((c - 0x10000) >> 10));
        put(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        put(c);
      }
    }
    return scalar(marked(0x6, count) + units);
  }
  // UTF-16 text of the code units given, paired or not.
  Object utf16Units(const std::vector<std::uint16_t>& units) {
    std::string bytes;
    for (std::uint16_t u : units) bytes += bigEndian(u, 2);
    return scalar(marked(0x6, units.size()) + bytes);
  }
  // An integer in `size` bytes (1, 2, 4 or 8; 16, the signed 128-bit form,
  // puts it in the low half and its sign in the high one).
  Object integer(std::int64_t v, unsigned size = 8) {
    if (size == 16) return wideInteger(v < 0 ? ~std::uint64_t{0} : 0, static_cast<std::uint64_t>(v));
    const unsigned power = size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3;
    return scalar(std::string(1, static_cast<char>(0x10 | power)) + bigEndian(static_cast<std::uint64_t>(v), size));
  }
  // The 16-byte integer of halves `high` and `low` (2^64-1 is 0 and 2^64-1).
  Object wideInteger(std::uint64_t high, std::uint64_t low) {
    return scalar("\x14" + bigEndian(high, 8) + bigEndian(low, 8));
  }
  Object boolean(bool b) { return scalar(std::string(1, static_cast<char>(b ? 0x09 : 0x08))); }
  Object real(double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return scalar("\x23" + bigEndian(bits, 8));
  }
  Object date(double seconds) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    return scalar("\x33" + bigEndian(bits, 8));
  }
  Object data(const std::string& bytes) { return scalar(marked(0x4, bytes.size()) + bytes); }
  Object uid(std::uint8_t v) { return scalar(std::string{'\x80', static_cast<char>(v)}); }
  Object null() { return scalar(std::string(1, '\0')); }
  Object array(const std::vector<Object>& items) { return container(0xA, items.size(), items); }
  Object dictionary(const std::vector<std::pair<Object, Object>>& entries) {
    std::vector<Object> refs;
    for (const auto& e : entries) refs.push_back(e.first);
    for (const auto& e : entries) refs.push_back(e.second);
    return container(0xD, entries.size(), refs);
  }

  // The file, with `top` as its top object.
  std::string bytes(Object top) const {
    const unsigned refSize = objects_.size() <= 0xFF ? 1 : objects_.size() <= 0xFFFF ? 2 : 4;
    std::string out = "bplist00";
    std::vector<std::size_t> offsets;
    for (const auto& [head, refs] : objects_) {
      offsets.push_back(out.size());
      out += head;
      for (Object r : refs) out += bigEndian(r, refSize);
    }
    const std::size_t table = out.size();
    const unsigned offsetSize = table <= 0xFF ? 1 : table <= 0xFFFF ? 2 : 4;
    for (auto o : offsets) out += bigEndian(o, offsetSize);
    out += std::string(6, '\0') + static_cast<char>(offsetSize) + static_cast<char>(refSize) +
           bigEndian(objects_.size(), 8) + bigEndian(top, 8) + bigEndian(table, 8);
    return out;
  }

 private:
  static std::string bigEndian(std::uint64_t v, unsigned size) {
    std::string s;
    for (unsigned k = size; k-- > 0;) s += static_cast<char>(v >> (8 * k) & 0xFF);
    return s;
  }
  // A marker with its length: in its low four bits, or in an integer after it.
  static std::string marked(unsigned kind, std::size_t length) {
    if (length < 15) return std::string(1, static_cast<char>(kind << 4 | length));
    return std::string(1, static_cast<char>(kind << 4 | 0xF)) + "\x13" + bigEndian(length, 8);
  }
  Object scalar(std::string object) {
    objects_.push_back({std::move(object), {}});
    return objects_.size() - 1;
  }
  Object container(unsigned kind, std::size_t length, std::vector<Object> refs) {
    objects_.push_back({marked(kind, length), std::move(refs)});
    return objects_.size() - 1;
  }

  std::vector<std::pair<std::string, std::vector<Object>>> objects_;
};

// An entry of the root dictionary of a binary property list, as text that
// does not depend on where the file puts its objects (see binaryPlistRoot).
struct RootEntryText {
  std::string key, value;
  std::optional<std::string> asciiKey;  // the key's text when it is ASCII text
  bool operator==(const RootEntryText&) const = default;
};

// The entries of the root dictionary of a binary property list, in the
// file's order: each list, set or dictionary numbered in the order it is
// first met within its entry's key or value and written out the first time
// only ("#2[...]", then "#2"), every other object as the bytes the file
// gives it, in hex (a long one as their number and a hash of them). Two
// files hold the same entry when these texts are the same. Read without
// recursion, however deep; a reader of the format of its own.
inline std::vector<RootEntryText> binaryPlistRoot(const std::string& file) {
  auto byte = [&](std::uint64_t at) { return static_cast<std::uint8_t>(file.at(static_cast<std::size_t>(at))); };
  auto number = [&](std::uint64_t at, unsigned size) {
    std::uint64_t v = 0;
    for (unsigned k = 0; k < size; ++k) v = v << 8 | byte(at + k);
    return v;
  };
  const std::uint64_t trailer = file.size() - 32;
  const unsigned offsetSize = byte(trailer + 6), refSize = byte(trailer + 7);
  const std::uint64_t top = number(trailer + 16, 8), table = number(trailer + 24, 8);
  auto offset = [&](std::uint64_t object) { return number(table + object * offsetSize, offsetSize); };
  // An object's length and where its contents start.
  auto extent = [&](std::uint64_t at) -> std::pair<std::uint64_t, std::uint64_t> {
    if ((byte(at) & 0xF) != 0xF) return {byte(at) & 0xF, at + 1};
    const unsigned size = 1u << (byte(at + 1) & 0xF);
    return {number(at + 2, size), at + 2 + size};
  };
  auto isContainer = [](unsigned kind) { return kind == 0xA || kind == 0xC || kind == 0xD; };
  auto refs = [&](std::uint64_t object) {
    const std::uint64_t at = offset(object);
    const auto [length, contents] = extent(at);
    std::vector<std::uint64_t> out(static_cast<std::size_t>(byte(at) >> 4 == 0xD ? 2 * length : length));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = number(contents + i * refSize, refSize);
    return out;
  };
  auto scalar = [&](std::uint64_t object) {
    const std::uint64_t at = offset(object);
    const unsigned kind = byte(at) >> 4, low = byte(at) & 0xF;
    std::uint64_t size = 1;
    if (kind >= 0x1 && kind <= 0x3) size = 1 + (std::uint64_t{1} << low);
    if (kind == 0x8) size = 2 + low;
    if (kind >= 0x4 && kind <= 0x6) {
      const auto [length, contents] = extent(at);
      size = contents - at + length * (kind == 0x6 ? 2 : 1);
    }
    // A long one by its length and a hash of its bytes.
    if (size > 32)
      return std::to_string(size) + ":" +
             std::to_string(std::hash<std::string_view>{}(
                 std::string_view(file).substr(static_cast<std::size_t>(at), static_cast<std::size_t>(size))));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint64_t i = 0; i < size; ++i) out += {kHex[byte(at + i) >> 4], kHex[byte(at + i) & 0xF]};
    return out;
  };
  auto render = [&](std::uint64_t object) {
    std::map<std::uint64_t, std::size_t> numbered;
    struct Frame {
      std::vector<std::uint64_t> children;
      std::size_t next = 0;
      char close;
    };
    std::vector<Frame> open;
    std::string out;
    auto visit = [&](std::uint64_t o) {
      const unsigned kind = byte(offset(o)) >> 4;
      if (!isContainer(kind)) {
        out += scalar(o);
        return;
      }
      const auto [it, fresh] = numbered.emplace(o, numbered.size());
      out += "#" + std::to_string(it->second);
      if (!fresh) return;
      out += kind == 0xD ? '{' : '[';
      open.push_back({refs(o), 0, kind == 0xD ? '}' : ']'});
    };
    visit(object);
    while (!open.empty()) {
      Frame& f = open.back();
      if (f.next == f.children.size()) {
        out += f.close;
        open.pop_back();
        continue;
      }
      if (f.next > 0) out += ',';
      visit(f.children[f.next++]);
    }
    return out;
  };
  const std::vector<std::uint64_t> root = refs(top);
  std::vector<RootEntryText> entries;
  for (std::size_t i = 0; i < root.size() / 2; ++i) {
    RootEntryText entry{render(root[i]), render(root[root.size() / 2 + i]), std::nullopt};
    const std::uint64_t at = offset(root[i]);
    if (byte(at) >> 4 == 0x5) {
      const auto [length, contents] = extent(at);
      entry.asciiKey = file.substr(static_cast<std::size_t>(contents), static_cast<std::size_t>(length));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The values of the root's entries of ASCII key `key`, as binaryPlistRoot gives them.
inline std::vector<std::string> binaryPlistEntries(const std::string& file, const std::string& key) {
  std::vector<std::string> found;
  for (const RootEntryText& entry : binaryPlistRoot(file))
    if (entry.asciiKey == key) found.push_back(entry.value);
  return found;
}

}  // namespace orvane_test
