/*
 * Reads a JSON value one field at a time: each check gives back either done or a Failure whose
 * reason names the document and the field's path. document and at make the starting field, and
 * member and element make child fields that keep the same source and add to the path. fail puts
 * the reason together, and failAt names a child key whether or not that key exists.
 */
#include "platform/core/detail/json_fields.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace platform::core_detail {

JsonField JsonField::document(const nlohmann::json& value, const std::string& source) {
  return JsonField(value, &source, {});
}

JsonField JsonField::at(const nlohmann::json& value, std::string path) {
  return JsonField(value, nullptr, std::move(path));
}

bool JsonField::isList() const { return value_->is_array(); }

std::size_t JsonField::listLength() const { return value_->is_array() ? value_->size() : 0; }

bool JsonField::has(std::string_view key) const { return value_->is_object() && value_->contains(key); }

bool JsonField::isNull(std::string_view key) const { return has(key) && value_->find(key)->is_null(); }

// The key must be present: find(key).value() is only valid on a found member, so callers check
// has(key) first, as set and ifGiven do.
JsonField JsonField::member(const std::string& key) const {
  return JsonField(value_->find(key).value(), source_, pathOf(key));
}

// Needs index < listLength(); the path grows as "modes" becomes "modes[0]".
JsonField JsonField::element(std::size_t index) const {
  return JsonField((*value_)[index], source_, path_ + "[" + std::to_string(index) + "]");
}

// Path "displays[1]" with key "width" gives "displays[1].width"; an empty path gives just "width".
std::string JsonField::pathOf(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

// Source "machines/x.json", path "displays[1].width" and what "expected a positive integer" give
// "machines/x.json: displays[1].width: expected a positive integer". A field made by at has no
// source, so its reason starts with the path.
Failure<std::string> JsonField::fail(std::string_view what) const {
  std::string why = source_ ? *source_ + ": " : std::string();
  if (!path_.empty()) why += path_ + ": ";
  return failure(why + std::string(what));
}

Failure<std::string> JsonField::failAt(std::string_view key, std::string_view what) const {
  return JsonField(*value_, source_, pathOf(key)).fail(what);
}

Result<void> JsonField::object() const {
  if (!value_->is_object()) return fail("expected an object");
  return {};
}

// Returns at the first unknown key, in the order the object iterates.
Result<void> JsonField::onlyKeys(std::initializer_list<std::string_view> keys) const {
  if (auto isObject = object(); !isObject) return isObject;
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    bool known = false;
    for (std::string_view k : keys) known = known || it.key() == k;
    if (!known) return failAt(it.key(), "unknown key");
  }
  return {};
}

Result<void> JsonField::required(std::string_view key, std::string_view why) const {
  if (!has(key)) return failAt(key, why);
  return {};
}

Result<JsonBoolean> JsonField::boolean() const {
  if (!value_->is_boolean()) return fail("expected true or false");
  return JsonBoolean{value_->get<bool>()};
}

Result<std::string> JsonField::text() const {
  if (!value_->is_string()) return fail("expected a text");
  return value_->get<std::string>();
}

Result<std::int64_t> JsonField::integer(std::int64_t low, std::int64_t high, const std::string& expected) const {
  return integer(low, high, expected, expected);
}

Result<std::int64_t> JsonField::integer(std::int64_t low, std::int64_t high, const std::string& notWhole,
                                        const std::string& expected) const {
  std::int64_t v = 0;
  // The unsigned value is compared before it is cast, so a value of 2^63 or more cannot wrap to a
  // negative number and pass. A value such as 2.5 gets notWhole.
  if (value_->is_number_unsigned()) {
    const auto u = value_->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(high)) return fail(expected);
    v = static_cast<std::int64_t>(u);
  } else if (value_->is_number_integer()) {
    v = value_->get<std::int64_t>();
  } else {
    return fail(notWhole);
  }
  if (v < low || v > high) return fail(expected);
  return v;
}

Result<double> JsonField::number(double low, double high, const std::string& expected) const {
  // Integers count as numbers here and are converted to double; infinity and NaN are refused.
  if (!value_->is_number()) return fail(expected);
  const double v = value_->get<double>();
  if (!std::isfinite(v) || v < low || v > high) return fail(expected);
  return v;
}

}  // namespace platform::core_detail
