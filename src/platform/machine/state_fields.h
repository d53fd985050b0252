// How the simulated Mac reads the fields of its machine-state.plist: whole
// numbers within their ranges, a display's or a monitor's identity, and the
// lists of entries, each part that does not read reported on its own.
// Internal to the machine boot.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace platform::sim::state_fields {

// Told of each part of the file that does not read and is passed over: what
// it is (its place in the file) and why.
using IgnorePart = std::function<void(const std::string& what, const std::string& why)>;

inline constexpr std::int64_t kMaxU32 = 0xFFFFFFFF;

// A display's or a monitor's identity, as its EDID gives it.
struct Identity {
  std::uint32_t vendor = 0, model = 0, serial = 0;
  bool operator==(const Identity&) const = default;
};

// A value as the reports show it.
std::string shown(const Value& v);

std::optional<std::int64_t> wholeNumber(const Value& v);

// Why `v` is not a whole number within [low, high]; empty when it is.
std::string notWithin(const Value& v, std::int64_t low, std::int64_t high);

// The whole number under `key` within [low, high]; empty when it is missing or
// does not read, with why in `why` (unless an earlier field put its own there).
template <class T>
std::optional<T> field(const Dictionary& d, const std::string& key, std::int64_t low, std::int64_t high,
                       std::string& why) {
  auto it = d.find(key);
  std::string problem = it == d.end() ? "it has no " + key : notWithin(it->second, low, high);
  if (problem.empty()) return static_cast<T>(*wholeNumber(it->second));
  if (it != d.end()) problem = key + " " + problem;
  if (why.empty()) why = std::move(problem);
  return std::nullopt;
}

// The identity an entry names by "VendorID", "ProductID" and "SerialNumber".
std::optional<Identity> identityOf(const Dictionary& d, std::string& why);
std::string identityText(const Identity& id);
Dictionary identityEntry(const Identity& id);

// Each entry of the list `value` (at `key` in the file) that `parse` reads,
// with its place in the list; the others are reported (unless `whole`) and
// passed over. With `whole`, the first that does not read is reported for
// the whole list, and nothing of it is given.
template <class Parse>
auto entriesOf(const IgnorePart& ignore, const Value& value, const std::string& key, Parse parse, bool whole = false) {
  std::vector<std::pair<typename decltype(parse(Dictionary{}, std::string{}, std::declval<std::string&>()))::value_type,
                        std::size_t>>
      out;
  const Array* list = value.asArray();
  if (!list) {
    ignore(key, shown(value) + " is not a list");
    return out;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const std::string where = key + "[" + std::to_string(i) + "]";
    const Dictionary* entry = (*list)[i].asDictionary();
    std::string why = entry ? "" : shown((*list)[i]) + " is not a dictionary";
    auto parsed = entry ? parse(*entry, where, why) : std::nullopt;
    if (parsed) {
      out.emplace_back(std::move(*parsed), i);
    } else if (whole) {
      ignore(key, "its entry " + std::to_string(i) + " does not read: " + why);
      out.clear();
      return out;
    } else {
      ignore(where, why);
    }
  }
  return out;
}

}  // namespace platform::sim::state_fields
