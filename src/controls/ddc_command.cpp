/*
 * Builds compile-time tables from the command list macro: the (command, name) entries in
 * declaration order, the commands alone, and a 256-slot index from each one-byte VCP code to its
 * entry, so that finding a command by code or its case name is a single array read. A
 * static_assert rejects any list that gives one code to two commands.
 */
#include "controls/ddc_command.h"

#include <array>

namespace orvane {
namespace {

struct Entry {
  DDCCommand command;
  std::string_view name;
};

constexpr std::array kEntries = {
#define ORVANE_DDC_COMMAND_CASE(name, code) Entry{DDCCommand::name, #name},
    ORVANE_DDC_COMMAND_LIST(ORVANE_DDC_COMMAND_CASE)
#undef ORVANE_DDC_COMMAND_CASE
};

constexpr std::array<DDCCommand, kEntries.size()> kCommands = [] {
  std::array<DDCCommand, kEntries.size()> out{};
  for (std::size_t i = 0; i < kEntries.size(); ++i) out[i] = kEntries[i].command;
  return out;
}();

// Index of each code in the table, -1 for codes without a case.
constexpr std::array<int, 256> kIndexOfCode = [] {
  std::array<int, 256> out{};
  out.fill(-1);
  // Every code is one byte, so each command has a slot; an entry listed third with code 0x10 puts
  // 2 in slot 0x10.
  for (std::size_t i = 0; i < kEntries.size(); ++i) out[rawValue(kEntries[i].command)] = static_cast<int>(i);
  return out;
}();

// A code given to two cases would make the reverse lookup lose one of them.
constexpr bool codesAreDistinct() {
  std::array<bool, 256> seen{};
  for (const auto& e : kEntries) {
    if (seen[rawValue(e.command)]) return false;
    seen[rawValue(e.command)] = true;
  }
  return true;
}
static_assert(codesAreDistinct(), "every VCP code names one command");

}  // namespace

std::optional<DDCCommand> ddcCommandFromRawValue(std::uint8_t code) {
  const int index = kIndexOfCode[code];
  if (index < 0) return std::nullopt;
  return kEntries[static_cast<std::size_t>(index)].command;
}

std::string_view caseName(DDCCommand command) {
  const int index = kIndexOfCode[rawValue(command)];
  // A DDCCommand cast from an unlisted code finds -1 here and gets empty text.
  return index < 0 ? std::string_view() : kEntries[static_cast<std::size_t>(index)].name;
}

std::span<const DDCCommand> allDDCCommands() { return kCommands; }

}  // namespace orvane
