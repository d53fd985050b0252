// Internal to the platform: what the window server keeps of each set of the
// machine's displays (their permanent configuration), so that the same
// displays attached again take back what they had. The window server holds
// the sets; restoring and keeping them are its own calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace platform::graphics_detail {

// What the window server keeps of one display of the machine across restarts
// (its permanent configuration), found again by the display's identity and,
// between displays of one identity, by its unit number.
struct KeptDisplay {
  std::uint32_t vendor = 0, model = 0, serial = 0;
  std::optional<std::uint32_t> unit;  // none in files of older runs
  std::int32_t originX = 0, originY = 0;
  std::uint32_t modeNumber = 0;
  int rotation = 0;
  bool main = false;
  std::optional<std::size_t> mirrorOf;  // the source's place in its set
  std::optional<std::pair<std::int32_t, std::int32_t>> placeBeforeMirror;
  std::optional<float> underscan;  // the picture's scale, for a display that has underscan
  std::optional<bool> hdr;         // whether HDR is on, for a display that has it; none in files of older runs

  bool operator==(const KeptDisplay&) const = default;
};

// The permanent configuration of one set of the machine's displays, an entry
// a display.
using KeptSet = std::vector<KeptDisplay>;
// How many sets the window server keeps; one attached again after more
// others than that starts as a new set.
inline constexpr std::size_t kMaxKeptSets = 16;

}  // namespace platform::graphics_detail
