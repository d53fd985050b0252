#include "controls/service_port_search.h"

#include <limits>

#include "platform/iokit/registry.h"

namespace orvane {

namespace {

ServicePortSearch* passSearch = nullptr;

// An integer of the info dictionary; 0 when missing, not a number or outside the signed 32-bit range.
std::int64_t dictionaryInt32(const platform::Dictionary& dictionary, const std::string& key) {
  auto it = dictionary.find(key);
  if (it == dictionary.end() || !(it->second.isInteger() || it->second.isReal())) return 0;
  const auto number = it->second.numberAsInteger();
  if (!number || *number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<std::int32_t>::max())
    return 0;
  return *number;
}

// A 32-bit field of the info dictionary as its raw bits: a number stored signed
// (a serial of 2^31 or more reads as negative) or unsigned gives the same value;
// 0 when missing, not a number or wider than 32 bits.
std::uint32_t dictionaryRaw32(const platform::Dictionary& dictionary, const std::string& key) {
  auto it = dictionary.find(key);
  if (it == dictionary.end() || !(it->second.isInteger() || it->second.isReal())) return 0;
  const auto number = it->second.numberAsInteger();
  if (!number || *number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<std::uint32_t>::max())
    return 0;
  return static_cast<std::uint32_t>(*number);
}

}  // namespace

ServicePortSearch::~ServicePortSearch() {
  for (const auto& f : framebuffers_) platform::ioObjectRelease(f.service);
  if (walk_ != platform::kIONullObject) platform::ioObjectRelease(walk_);
}

ServicePortSearch::LocationUnit ServicePortSearch::locationUnit(const std::string& location, std::uint32_t& unit) {
  // The pattern "@([0-9]+)[^@]+$": the digits right after the last "@", which
  // leave at least one character for the rest (the last digit, when nothing
  // else follows them).
  const auto at = location.rfind('@');
  if (at == std::string::npos) return LocationUnit::none;
  const std::size_t first = at + 1;
  std::size_t end = first;
  while (end < location.size() && location[end] >= '0' && location[end] <= '9') ++end;
  if (end == location.size()) --end;
  if (end <= first) return LocationUnit::none;
  unsigned long long number = 0;
  for (std::size_t i = first; i < end; ++i) {
    number = number * 10 + static_cast<unsigned>(location[i] - '0');
    if (number > std::numeric_limits<std::uint32_t>::max()) return LocationUnit::unreadable;
  }
  unit = static_cast<std::uint32_t>(number);
  return LocationUnit::number;
}

bool ServicePortSearch::begin() {
  if (walk_ != platform::kIONullObject) return true;
  return platform::ioServiceGetMatchingServices(platform::serviceMatching("IOFramebuffer"), walk_) ==
         platform::IOReturn::success;
}

const ServicePortSearch::Framebuffer* ServicePortSearch::framebuffer(std::size_t index) {
  while (index >= framebuffers_.size() && walk_ != platform::kIONullObject && !walkEnded_) {
    const platform::IOService next = platform::ioIteratorNext(walk_);
    if (next == platform::kIONullObject) {
      walkEnded_ = true;
      break;
    }
    const platform::Dictionary* info = infoDictionary(next);
    if (!info) {
      platform::ioObjectRelease(next);
      continue;
    }
    Framebuffer f;
    f.service = next;  // keeps the iterator's reference
    f.vendor = dictionaryInt32(*info, "DisplayVendorID");
    f.model = dictionaryInt32(*info, "DisplayProductID");
    f.serial = dictionaryRaw32(*info, "DisplaySerialNumber");
    if (auto it = info->find("IODisplayLocation"); it != info->end())
      if (const std::string* location = it->second.asString()) f.location = locationUnit(*location, f.unit);
    framebuffers_.push_back(f);
  }
  return index < framebuffers_.size() ? &framebuffers_[index] : nullptr;
}

const platform::Dictionary* ServicePortSearch::infoDictionary(platform::IOService service) {
  auto it = info_.find(service);
  if (it == info_.end())
    it = info_.emplace(service, platform::ioDisplayCreateInfoDictionary(service, platform::kDisplayOnlyPreferredName))
             .first;
  return it->second ? &*it->second : nullptr;
}

ServicePortSearch* ServicePortSearch::ofPass() { return passSearch; }

ServicePortSearch::Pass::Pass() : search_(std::make_unique<ServicePortSearch>()), previous_(passSearch) {
  passSearch = search_.get();
}

ServicePortSearch::Pass::~Pass() { passSearch = previous_; }

}  // namespace orvane
