// Property lists built byte by byte, for tests of the readers' bounds.
#pragma once

#include <cstdint>
#include <string>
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

}  // namespace orvane_test
