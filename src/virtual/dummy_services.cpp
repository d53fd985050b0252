/*
 * Keeps the dummies in step with the settings and the device list. storedDummySerials reads the
 * serial list. restoreDummies makes a dummy for each serial at launch. storeDummySerials writes
 * the current serials back and clears the settings of serials that have dropped out. New dummies
 * go through addToDevices and discarded ones through discard, so between stores the device list
 * alone holds the live dummies. The bulk connect and disconnect steps skip dummies held by an
 * association and report whether any were skipped.
 */
#include "virtual/dummy_services.h"

#include <algorithm>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"

namespace orvane {

namespace {

// The stored "dummySerialList" when it is a list of serials (integers in
// 0...4294967295); none when absent, and none, logged, when anything else is
// stored there, so that a damaged list neither restores nor removes anything.
std::optional<std::vector<std::uint32_t>> storedDummySerials() {
  auto stored = prefsObject(PrefKey::dummySerialList);
  if (!stored) return std::nullopt;
  std::vector<std::uint32_t> serials;
  const platform::Array* list = stored->asArray();
  // The loop runs only while list is non-null. A stored value that is not an array leaves list
  // null from the start, so it falls through to the same logged rejection as a bad element.
  for (std::size_t i = 0; list && i < list->size(); ++i) {
    auto serial = (*list)[i].asInteger();
    // Clearing list on any bad element rejects the whole list. For example, [5, -1, 7] gives none,
    // not [5].
    if (!serial || *serial < 0 || *serial > 0xFFFFFFFFll) {
      list = nullptr;
      break;
    }
    serials.push_back(static_cast<std::uint32_t>(*serial));
  }
  if (!list) {
    log("The stored dummy serial list is not a list of serial numbers and is ignored: " + stored->description());
    return std::nullopt;
  }
  return serials;
}

// Gives the dummy the next tag number and appends it to the device list (the
// device list logs when no tag number is left).
std::optional<std::int64_t> addToDevices(const std::shared_ptr<Dummy>& dummy) {
  if (!addDevice(dummy)) return std::nullopt;
  return dummy->tagNumber;
}

// Takes the dummy's system display away and every device equal to it out of the list.
void discard(const std::shared_ptr<Dummy>& dummy) {
  dummy->disconnect();
  removeDevices([&](const Device& device) { return device == *dummy; });
}

}  // namespace

std::optional<std::int64_t> addDummy(std::int64_t aspectWidth, std::int64_t aspectHeight, std::int64_t multiplierStep,
                                     std::optional<std::uint32_t> serial, Dummy::InitialConnection connection,
                                     const std::optional<std::string>& customName) {
  return addToDevices(Dummy::init(aspectWidth, aspectHeight, multiplierStep, serial, connection, customName));
}

void restoreDummies() {
  log("Restoring dummies");
  const auto connection = app && app->safeMode ? Dummy::InitialConnection::disconnected
                                               : Dummy::InitialConnection::asStored;
  // An absent or rejected list restores nothing. Because tag numbers are handed out in list order,
  // the list order becomes the tag order.
  for (std::uint32_t serial : storedDummySerials().value_or(std::vector<std::uint32_t>{})) {
    log("Restoring dummy with serial " + std::to_string(serial) + " from preferences");
    addToDevices(Dummy::init(0, 0, 0, serial, connection, std::nullopt));
  }
}

void storeDummySerials() {
  log("Storing dummy serials");
  // The old list is read before it is overwritten, because it is the only record of which serials
  // had settings.
  const auto oldSerials = storedDummySerials();
  auto dummies = allDummies();
  // Sorting by tag number means a later restore, which numbers the dummies in list order, keeps
  // their relative order.
  std::stable_sort(dummies.begin(), dummies.end(),
                   [](const auto& a, const auto& b) { return a->tagNumber < b->tagNumber; });
  std::vector<std::uint32_t> serials;
  platform::Array list;
  for (const auto& dummy : dummies) {
    log("Added dummy with serial " + std::to_string(dummy->serial) + " to preferences serial list");
    serials.push_back(dummy->serial);
    list.emplace_back(dummy->serial);
  }
  prefs().set(prefsKey(PrefKey::dummySerialList), platform::Value(std::move(list)));
  for (std::uint32_t serial : oldSerials.value_or(std::vector<std::uint32_t>{})) {
    // A serial still in use keeps its settings. For example, old [3, 8] and new [3] remove every
    // key of serial 8 and nothing of serial 3.
    if (std::find(serials.begin(), serials.end(), serial) != serials.end()) continue;
    log("Removing unused preferences for removed dummy with serial " + std::to_string(serial));
    for (PrefKey key : allCases<PrefKey>()) prefs().remove(dummyPrefsKey(key, serial));
  }
  log("Dummy serial list stored");
}

void discardDummy(std::int64_t tagNumber) {
  if (auto dummy = dummyWithTag(tagNumber)) discard(dummy);
}

void discardAllDummies() {
  for (const auto& dummy : allDummies()) discard(dummy);
}

bool connectDisconnectedDummies() {
  bool skipped = false;
  for (const auto& dummy : allDummies()) {
    // Dummies that are already connected are left alone. A held one only sets the flag, so the
    // caller can tell that some stayed disconnected.
    if (dummy->prefsBool(PrefKey::isConnected)) continue;
    if (isHeldByAssociation(*dummy))
      skipped = true;
    else
      dummy->connect(Dummy::ConnectIf::always);
  }
  return skipped;
}

bool disconnectConnectedDummies() {
  bool skipped = false;
  for (const auto& dummy : allDummies()) {
    // Mirrors connectDisconnectedDummies. It returns true when at least one connected dummy stayed
    // connected because its association holds it.
    if (!dummy->prefsBool(PrefKey::isConnected)) continue;
    if (isHeldByAssociation(*dummy))
      skipped = true;
    else
      dummy->disconnect();
  }
  return skipped;
}

void reconnectConnectedDummies() {
  for (const auto& dummy : allDummies()) {
    if (!dummy->prefsBool(PrefKey::isConnected)) continue;
    dummy->disconnect();
    // The result of connect is dropped, so a dummy that fails here stays disconnected without any
    // report.
    dummy->connect(Dummy::ConnectIf::always);
  }
}

}  // namespace orvane
