// Text-valued enumerations: the case for a raw value and the list of all cases.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace orvane {

// The case whose raw value is `raw`; empty for any other text. Specialised by
// each enumeration next to its declaration (initRawValue<PrefKey>, ...).
template <class E>
std::optional<E> initRawValue(std::string_view raw);

// Every case in declaration order.
template <class E>
std::span<const E> allCases();

}  // namespace orvane
