// The preset shapes new dummies are made from, keyed by their menu tag.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace orvane {

struct DummyDefinition {
  std::int64_t aspectWidth = 0;
  std::int64_t aspectHeight = 0;
  std::int64_t multiplierStep = 0;  // pixels per aspect unit between consecutive sizes
  std::string description;          // the menu text
  bool addSeparatorAfter = false;
  bool hideFromMenu = false;
  std::string icon;  // symbol name of the menu row
};

// The twenty presets; the menu lists them by ascending key.
const std::map<std::int64_t, DummyDefinition>& dummyDefinitions();

// Adds a dummy of the preset's aspect and step (connected only when its
// serial's stored "isConnected" says so); its tag number, or none for a key
// that is not a preset (nothing is made then).
std::optional<std::int64_t> addDummyFromDefinition(std::int64_t key, std::optional<std::uint32_t> serial = std::nullopt);

}  // namespace orvane
