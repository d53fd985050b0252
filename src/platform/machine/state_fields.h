// How the simulated Mac reads the fields of its machine-state.plist: whole
// numbers within their ranges, a display's or a monitor's identity, and the
// lists of entries, each part that does not read reported on its own.
// Internal to the machine boot.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/value.h"

namespace platform::sim::state_fields {

// Told of each part of the file that does not read and is passed over: what
// it is (its place in the file) and why.
using IgnorePart = std::function<void(const std::string& what, const std::string& why)>;

inline constexpr std::int64_t kMaxU32 = 0xFFFFFFFF;

// Keyed entries of the machine state that changed: each one's new value,
// none for an entry gone.
using EntryChanges = std::map<std::string, std::optional<Value>>;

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

// The whole number under `key` within [low, high], or why not: it is missing
// or does not read.
template <class T>
Result<T> field(const Dictionary& d, const std::string& key, std::int64_t low, std::int64_t high) {
  auto it = d.find(key);
  if (it == d.end()) return failure("it has no " + key);
  if (std::string problem = notWithin(it->second, low, high); !problem.empty()) return failure(key + " " + problem);
  return static_cast<T>(*wholeNumber(it->second));
}

// Done when each of `results` (fields of one entry, in the order they are
// read) holds its value; else the reason of the first that does not, the one
// an entry that does not read is reported with.
template <class... T>
Result<void> allRead(const Result<T>&... results) {
  const std::string* why = nullptr;
  auto note = [&why](const auto& result) {
    if (!why && !result) why = &result.error();
  };
  (note(results), ...);
  if (why) return failure(*why);
  return {};
}

// The identity an entry names by "VendorID", "ProductID" and "SerialNumber",
// or why not (the first of them that does not read).
Result<Identity> identityOf(const Dictionary& d);
std::string identityText(const Identity& id);
Dictionary identityEntry(const Identity& id);

// Each entry of the list `value` (at `key` in the file) that `parse` reads,
// with its place in the list; `parse(entry, where)` gives a result: the
// entry's value, or why it does not read (`where` names the entry in
// reports). The others are reported (unless `whole`) and passed over. With
// `whole`, the first that does not read is reported for the whole list, and
// nothing of it is given.
template <class Parse>
auto entriesOf(const IgnorePart& ignore, const Value& value, const std::string& key, Parse parse, bool whole = false) {
  using Parsed = decltype(parse(Dictionary{}, std::string{}));
  std::vector<std::pair<std::decay_t<decltype(std::declval<Parsed>().value())>, std::size_t>> out;
  const Array* list = value.asArray();
  if (!list) {
    ignore(key, shown(value) + " is not a list");
    return out;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const std::string where = key + "[" + std::to_string(i) + "]";
    const Dictionary* entry = (*list)[i].asDictionary();
    Parsed parsed = entry ? parse(*entry, where) : Parsed(failure(shown((*list)[i]) + " is not a dictionary"));
    if (parsed) {
      out.emplace_back(std::move(*parsed), i);
    } else if (whole) {
      ignore(key, "its entry " + std::to_string(i) + " does not read: " + parsed.error());
      out.clear();
      return out;
    } else {
      ignore(where, parsed.error());
    }
  }
  return out;
}

}  // namespace platform::sim::state_fields
