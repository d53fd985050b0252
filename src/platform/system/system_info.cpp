/*
 * Holds simulated system facts (OS version, machine model, boot time, integrity-protection flags)
 * in one mutex-guarded Facts. The public queries read it and the sim setters overwrite it. No
 * reset hook is registered here; resetSystemFacts puts the defaults back by hand.
 */
#include "platform/system/system_info.h"

#include <mutex>
#include <tuple>
#include <utility>

#include "platform/sim/system.h"

namespace platform {
namespace {

struct Facts {
  std::mutex mutex;
  // Starts from the header's default version.
  OperatingSystemVersion os;
  std::optional<std::string> model = std::string("MacBookPro16,1");
  std::optional<BootTime> boot = sim::kFirstBootTime;
  std::uint32_t csrConfig = 0;  // protection fully on: nothing allowed
};

Facts& facts() {
  static Facts f;
  return f;
}

}  // namespace

OperatingSystemVersion operatingSystemVersion() {
  std::lock_guard lock(facts().mutex);
  return facts().os;
}

bool isOperatingSystemAtLeast(int major, int minor, int patch) {
  auto v = operatingSystemVersion();
  // The tuples compare lexicographically: on 14.0.0, asking for 13.9 gives true and 14.0.1 gives
  // false.
  return std::tie(v.majorVersion, v.minorVersion, v.patchVersion) >= std::tie(major, minor, patch);
}

std::optional<std::string> platformExpertModel() {
  std::lock_guard lock(facts().mutex);
  return facts().model;
}

std::optional<BootTime> kernelBootTime() {
  std::lock_guard lock(facts().mutex);
  return facts().boot;
}

int csrCheck(std::uint32_t mask) {
  constexpr int kNotPermitted = 1;  // EPERM
  std::lock_guard lock(facts().mutex);
  // Every bit of mask must be allowed. With config 1 and mask 3, 1 & 3 is 1, not 3, so the answer
  // is 1. An empty mask always passes.
  return (facts().csrConfig & mask) == mask ? 0 : kNotPermitted;
}

namespace sim {

void setOperatingSystemVersion(int major, int minor, int patch) {
  std::lock_guard lock(facts().mutex);
  facts().os = {major, minor, patch};
}
void setMachineModel(std::optional<std::string> model) {
  std::lock_guard lock(facts().mutex);
  facts().model = std::move(model);
}
void setBootTime(std::optional<BootTime> boot) {
  std::lock_guard lock(facts().mutex);
  facts().boot = boot;
}
void setCSRConfig(std::uint32_t allowedFlags) {
  std::lock_guard lock(facts().mutex);
  facts().csrConfig = allowedFlags;
}
// Repeats the member initializers of Facts, so the two must be kept in step.
void resetSystemFacts() {
  std::lock_guard lock(facts().mutex);
  Facts& f = facts();
  f.os = {};
  f.model = std::string("MacBookPro16,1");
  f.boot = sim::kFirstBootTime;
  f.csrConfig = 0;
}

}  // namespace sim
}  // namespace platform
