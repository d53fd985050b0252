// What the configuration override section of the Displays pane reads from the
// override settings, shared by the section and its handlers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

class Display;

// A custom scaled resolution's size is packed into its remove button's tag
// (width in bits 24-47, height in bits 48-62): sizes beyond these limits are
// neither added nor shown.
inline constexpr std::int64_t kManualResolutionWidthLimit = std::int64_t{1} << 24;
inline constexpr std::int64_t kManualResolutionHeightLimit = std::int64_t{1} << 15;
// 1 <= width < 2^24 and 1 <= height < 2^15.
bool isManualResolutionSize(std::int64_t width, std::int64_t height);

// The size of a stored custom scaled resolution ("1920,1080"): the first two
// pieces between commas as decimal integers; none when they are not or the
// size is out of range.
std::optional<std::pair<std::int64_t, std::int64_t>> manualResolution(std::string_view entry);

// The display model's stored list of custom scaled resolutions; none when
// nothing is stored or the value is not a list of texts.
std::optional<std::vector<std::string>> storedManualResolutions(const Display& display);

// The warning the smooth scaling range calls for, computed in 32-bit floats
// (a maximum of 0 is no maximum); none when the range is fine.
std::optional<std::string> overrideRangeWarning(std::int64_t minWidth, std::int64_t minHeight, std::int64_t maxWidth,
                                                std::int64_t maxHeight, std::int64_t nativeWidth,
                                                std::int64_t nativeHeight);

}  // namespace orvane
