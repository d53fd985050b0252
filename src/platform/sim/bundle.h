// Simulation side of the app bundle: the entries of its info dictionary.
#pragma once

#include <optional>
#include <string>

namespace platform::sim {

void setInfoString(const std::string& key, std::optional<std::string> value);
void resetInfoDictionary();

}  // namespace platform::sim
