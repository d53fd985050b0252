// Menu items and pane controls carry several small numbers in their one
// 64-bit tag: the tag number of the device they act on in bits 0-23, a value
// (a mode number, a second device's tag number, an input code, ...) in bits
// 24-47, and further small fields from bit 48 up. Every builder and every
// action packs and unpacks tags here, so a number too large for its field is
// refused instead of spilling into its neighbour, and no tag is negative.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace orvane {

// One field of a tag: `value` in `width` bits starting at bit `shift`.
struct TagField {
  std::int64_t value = 0;
  int shift = 0;
  int width = 0;
};

inline constexpr int kTagDeviceShift = 0;
inline constexpr int kTagDeviceWidth = 24;
inline constexpr int kTagValueShift = 24;
inline constexpr int kTagValueWidth = 24;
// The highest bit a field may use: bit 63 would make the tag negative.
inline constexpr int kTagTopBit = 62;

// The fields packed into one tag; empty when a value is negative or does not
// fit its width, when two fields share a bit, or when a field reaches past
// bit 62.
std::optional<std::int64_t> packTag(std::initializer_list<TagField> fields);

// The common form: a device's tag number in bits 0-23 and a value in bits 24-47.
std::optional<std::int64_t> deviceValueTag(std::int64_t deviceTag, std::int64_t value);

// The unsigned number in `width` bits of `tag` starting at `shift`.
std::int64_t tagField(std::int64_t tag, int shift, int width);
inline std::int64_t tagDevice(std::int64_t tag) { return tagField(tag, kTagDeviceShift, kTagDeviceWidth); }
inline std::int64_t tagValue(std::int64_t tag) { return tagField(tag, kTagValueShift, kTagValueWidth); }

}  // namespace orvane
