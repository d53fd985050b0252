/*
 * Defines JsonSection's special members here, where nlohmann::json is a complete type, so the
 * unique_ptr can copy and destroy it. A copy clones the held JSON into a new allocation or stays
 * empty, while a move hands the pointer over and leaves the source empty.
 */
#include "platform/core/json_section.h"

#include <nlohmann/json.hpp>

namespace platform {

JsonSection::JsonSection() noexcept = default;
JsonSection::JsonSection(std::nullopt_t) noexcept {}
JsonSection::JsonSection(nlohmann::json value) : value_(std::make_unique<nlohmann::json>(std::move(value))) {}
JsonSection::JsonSection(const JsonSection& other)
    : value_(other.value_ ? std::make_unique<nlohmann::json>(*other.value_) : nullptr) {}
JsonSection::JsonSection(JsonSection&& other) noexcept = default;
JsonSection& JsonSection::operator=(const JsonSection& other) {
  if (this != &other) value_ = other.value_ ? std::make_unique<nlohmann::json>(*other.value_) : nullptr;
  return *this;
}
JsonSection& JsonSection::operator=(JsonSection&& other) noexcept = default;
JsonSection::~JsonSection() = default;

bool operator==(const JsonSection& a, const JsonSection& b) {
  // An empty section equals only another empty one; two held values are compared as JSON.
  if (!a.value_ || !b.value_) return !a.value_ && !b.value_;
  return *a.value_ == *b.value_;
}

}  // namespace platform
