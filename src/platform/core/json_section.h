// A piece of JSON carried by a record whose header should not pull in the JSON
// library (a machine description's display holds the sections its facilities
// parse at boot). It reads like std::optional<nlohmann::json>: empty or holding
// a value, `*` and `->` reach the value, copies are deep. Only the files that
// look inside include <nlohmann/json.hpp>.
#pragma once

#include <concepts>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace platform {

class JsonSection {
 public:
  JsonSection() noexcept;
  JsonSection(std::nullopt_t) noexcept;
  JsonSection(nlohmann::json value);
  // From an optional JSON value (a template, so that files without the JSON
  // library never instantiate std::optional<nlohmann::json>).
  template <class Optional>
    requires std::same_as<Optional, std::optional<nlohmann::json>>
  JsonSection(const Optional& value) : JsonSection(value ? JsonSection(*value) : JsonSection()) {}
  JsonSection(const JsonSection& other);
  JsonSection(JsonSection&& other) noexcept;
  JsonSection& operator=(const JsonSection& other);
  JsonSection& operator=(JsonSection&& other) noexcept;
  ~JsonSection();

  bool has_value() const noexcept { return value_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  nlohmann::json& operator*() { return *value_; }
  const nlohmann::json& operator*() const { return *value_; }
  nlohmann::json* operator->() { return value_.get(); }
  const nlohmann::json* operator->() const { return value_.get(); }

  // Equal when both are empty, or both hold equal JSON.
  friend bool operator==(const JsonSection& a, const JsonSection& b);

 private:
  std::unique_ptr<nlohmann::json> value_;
};

}  // namespace platform
