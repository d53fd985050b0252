// DDCCommand: the known VCP codes; the raw value of each case is its one-byte code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "controls/ddc_command_list.h"

namespace orvane {

// Two commands are equal (and hash alike) exactly when their codes are equal.
enum class DDCCommand : std::uint8_t {
#define ORVANE_DDC_COMMAND_CASE(name, code) name = code,
  ORVANE_DDC_COMMAND_LIST(ORVANE_DDC_COMMAND_CASE)
#undef ORVANE_DDC_COMMAND_CASE
};

// The command's VCP code.
constexpr std::uint8_t rawValue(DDCCommand command) { return static_cast<std::uint8_t>(command); }
// The command with this code; empty for a code the vocabulary does not name.
std::optional<DDCCommand> ddcCommandFromRawValue(std::uint8_t code);
// The case name ("luminance"); empty text for a value outside the vocabulary.
std::string_view caseName(DDCCommand command);
// Every command in declaration order.
std::span<const DDCCommand> allDDCCommands();

inline std::string describe(DDCCommand command) { return std::to_string(rawValue(command)); }

}  // namespace orvane
