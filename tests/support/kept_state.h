// What the simulated Mac keeps across restarts, read from its file the way
// another tool reads it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/detail/plist_io.h"

namespace orvane_test {

// The value of VCP `code` that the machine-state file at `file` keeps for
// the monitor last attached at `displayID`; none when the file, the
// monitor's entry or the value is not there.
inline std::optional<std::int64_t> keptMonitorValue(const std::filesystem::path& file, std::uint32_t displayID,
                                                    std::uint8_t code) {
  std::string error;
  const auto kept = platform::plistio::readDictionary(file.string(), error);
  if (!kept || !kept->contains("Monitors") || !kept->at("Monitors").asArray()) return std::nullopt;
  char name[8];
  std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned>(code));
  for (const platform::Value& entry : *kept->at("Monitors").asArray()) {
    const platform::Dictionary* m = entry.asDictionary();
    if (!m || !m->contains("DisplayID") || m->at("DisplayID").asInteger() != std::int64_t{displayID}) continue;
    const auto values = m->find("Values");
    if (values == m->end() || !values->second.asDictionary()) return std::nullopt;
    const auto value = values->second.asDictionary()->find(name);
    if (value == values->second.asDictionary()->end()) return std::nullopt;
    return value->second.asInteger();
  }
  return std::nullopt;
}

}  // namespace orvane_test
