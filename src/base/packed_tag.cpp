/*
 * Packs several non-negative numbers into one 64-bit tag and reads them back. packTag checks each
 * field in turn against the allowed bit range, the bits of earlier fields and its own width, and
 * refuses the whole tag at the first failure. For example, deviceValueTag(5, 3) gives 5 + (3 <<
 * 24) = 50331653, and tagValue of that is 3.
 */
#include "base/packed_tag.h"

namespace orvane {

std::optional<std::int64_t> packTag(std::initializer_list<TagField> fields) {
  std::uint64_t used = 0;
  std::uint64_t tag = 0;
  for (const auto& field : fields) {
    // shift + width - 1 is the field's top bit: width 24 at shift 24 tops out at 47, which is
    // accepted, while shift 48 reaches 71 and is refused.
    if (field.width <= 0 || field.shift < 0 || field.shift + field.width - 1 > kTagTopBit) return std::nullopt;
    // After the check above the width is at most 63, so this shift stays defined.
    std::uint64_t mask = ((std::uint64_t{1} << field.width) - 1) << field.shift;
    if (used & mask) return std::nullopt;
    // 16777216 in a 24-bit field is refused because 16777216 >> 24 is 1, while 16777215 >> 24 is 0
    // and is accepted.
    if (field.value < 0 || static_cast<std::uint64_t>(field.value) >> field.width != 0) return std::nullopt;
    used |= mask;
    tag |= static_cast<std::uint64_t>(field.value) << field.shift;
  }
  return static_cast<std::int64_t>(tag);
}

std::optional<std::int64_t> deviceValueTag(std::int64_t deviceTag, std::int64_t value) {
  return packTag({{deviceTag, kTagDeviceShift, kTagDeviceWidth}, {value, kTagValueShift, kTagValueWidth}});
}

std::int64_t tagField(std::int64_t tag, int shift, int width) {
  if (width <= 0 || shift < 0 || shift > 63) return 0;
  std::uint64_t bits = static_cast<std::uint64_t>(tag) >> shift;
  // A width of 64 or more keeps every bit above `shift`, since shifting a 64-bit value by 64 would
  // be undefined.
  if (width < 64) bits &= (std::uint64_t{1} << width) - 1;
  return static_cast<std::int64_t>(bits);
}

}  // namespace orvane
