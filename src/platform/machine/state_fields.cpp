/*
 * Implements the field readers declared for machine-state.plist. wholeNumber accepts an integer,
 * or a real with no fraction. notWithin turns a failed range check into a reason that reports can
 * show. identityOf reads the three identity keys through the header's field and allRead templates
 * and reports the first key that does not read. identityText and identityEntry turn an Identity
 * back into a log line, or into a dictionary with the same three keys that identityOf reads.
 */
#include "platform/machine/state_fields.h"

#include <cmath>
#include <cstdio>

#include "platform/core/detail/plist_io.h"

namespace platform::sim::state_fields {

std::string shown(const Value& v) { return core_detail::plistio::valueForLog(v); }

// A real counts only when it is finite, has no fraction and stays below 9e15 in size, so the cast
// is exact: 3.0 gives 3, while 3.5, NaN or 1e16 give nothing.
std::optional<std::int64_t> wholeNumber(const Value& v) {
  if (auto i = v.asInteger()) return *i;
  if (auto d = v.asReal(); d && std::isfinite(*d) && *d == std::floor(*d) && std::fabs(*d) < 9e15)
    return static_cast<std::int64_t>(*d);
  return std::nullopt;
}

std::string notWithin(const Value& v, std::int64_t low, std::int64_t high) {
  const auto n = wholeNumber(v);
  if (!n) return shown(v) + " is not a whole number";
  // A number within range falls through to the empty string, which field takes as success.
  if (*n < low || *n > high) return shown(v) + " is outside " + std::to_string(low) + " to " + std::to_string(high);
  return {};
}

Result<Identity> identityOf(const Dictionary& d) {
  const auto vendor = field<std::uint32_t>(d, "VendorID", 0, kMaxU32);
  const auto model = field<std::uint32_t>(d, "ProductID", 0, kMaxU32);
  const auto serial = field<std::uint32_t>(d, "SerialNumber", 0, kMaxU32);
  if (auto read = allRead(vendor, model, serial); !read) return failure(read.error());
  return Identity{*vendor, *model, *serial};
}

std::string identityText(const Identity& id) {
  char text[80];
  // %X prints vendor and model as uppercase hex with no padding; the longest possible text is
  // about 54 characters, well within the 80 bytes.
  std::snprintf(text, sizeof text, "vendor 0x%X, model 0x%X, serial %u", id.vendor, id.model, id.serial);
  return text;
}

Dictionary identityEntry(const Identity& id) {
  return {{"VendorID", Value(id.vendor)}, {"ProductID", Value(id.model)}, {"SerialNumber", Value(id.serial)}};
}

}  // namespace platform::sim::state_fields
