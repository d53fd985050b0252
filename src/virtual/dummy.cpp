#include "virtual/dummy.h"

#include "base/log.h"
#include "base/prefs.h"
#include "virtual/dummy_services.h"
#include "virtual/stand_in/recorded_calls.h"

namespace orvane {

namespace {
// 16:9 at this multiplier is 1920 by 1080.
constexpr std::uint32_t kDefaultMultiplier = 120;
}  // namespace

Dummy::Dummy(std::uint32_t serialNumber, std::uint32_t aspectWidth, std::uint32_t aspectHeight)
    : Device(kClassName, std::to_string(serialNumber)), aspectWidth(aspectWidth), aspectHeight(aspectHeight) {
  serial = serialNumber;
}

std::string Dummy::name() const {
  if (auto custom = prefsString(PrefKey::customName); custom && !custom->empty()) return *custom;
  return "Dummy " + std::to_string(aspectWidth) + ":" + std::to_string(aspectHeight);
}

bool Dummy::connect(bool onlyIfTemporarilyDisconnected) {
  if (onlyIfTemporarilyDisconnected && !isTemporarilyDisconnected) return false;
  recordVirtualCall("connect", prefsId(), std::string("onlyIfTemporarilyDisconnected ") +
                                              (onlyIfTemporarilyDisconnected ? "true" : "false"));
  log("Connecting dummy " + name());
  virtualDisplay = createVirtualDisplay(aspectWidth * kDefaultMultiplier, aspectHeight * kDefaultMultiplier, 1, SingleMode::yes,
                                        Portrait::no, name(), serial, HiDPI::yes, {60.0});
  isTemporarilyDisconnected = false;
  const bool connected = virtualDisplay != nullptr;
  prefs().set(prefsKey(PrefKey::isConnected), connected);
  return connected;
}

void Dummy::disconnect() {
  recordVirtualCall("disconnect", prefsId());
  virtualDisplay.reset();
  isTemporarilyDisconnected = false;
  prefs().set(prefsKey(PrefKey::isConnected), false);
  log("Disconnected virtual display: " + name());
}

std::map<std::string, std::string> Dummy::associatedDisplays() const {
  std::map<std::string, std::string> out;
  if (prefsBool(PrefKey::allowMultipleAssociatedDisplays)) {
    auto stored = prefs().object(prefsKey(PrefKey::associatedDisplays));
    const platform::Dictionary* map = stored ? stored->asDictionary() : nullptr;
    if (!map) return out;
    for (const auto& [id, value] : *map)
      if (const std::string* name = value.asString()) out[id] = *name;
    return out;
  }
  auto id = prefsString(PrefKey::associatedDisplayPrefsId);
  if (id && !id->empty()) out[*id] = prefsString(PrefKey::associatedDisplayName).value_or("");
  return out;
}

std::vector<std::shared_ptr<Dummy>> allDummies() {
  std::vector<std::shared_ptr<Dummy>> out;
  for (auto& device : devices())
    if (auto dummy = std::dynamic_pointer_cast<Dummy>(device)) out.push_back(dummy);
  return out;
}

}  // namespace orvane
