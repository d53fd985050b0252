// What finding the I2C services of displays reads from the registry, read once
// and kept: every framebuffer with the identity its info dictionary gives, the
// info dictionaries themselves, and the reply transaction type the machine's
// I2C interfaces offer. Matching each display against a fresh walk reads every
// framebuffer's dictionary once per display; a reconfiguration pass, which
// looks up every display's service once for itself and once more for each
// display whose controllers it sets up, shares one search instead, so it
// reads each dictionary once. The registry does not change under a pass.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/iokit/io_object.h"

namespace orvane {

class ServicePortSearch {
 public:
  // What the location in a framebuffer's info dictionary says of its unit:
  // nothing (no location, or none named after its last "@"), a number too
  // large to read, or the unit number.
  enum class LocationUnit { none, unreadable, number };

  // One framebuffer with an info dictionary, as the matching compares it.
  struct Framebuffer {
    platform::IOService service = platform::kIONullObject;  // held by the search
    std::int64_t vendor = 0;  // "DisplayVendorID" and "DisplayProductID": 0 when missing or outside 32 bits
    std::int64_t model = 0;
    std::uint32_t serial = 0;  // "DisplaySerialNumber" as its raw 32 bits
    LocationUnit location = LocationUnit::none;
    std::uint32_t unit = 0;  // with LocationUnit::number
  };

  ServicePortSearch() = default;
  // Gives back the reference held on every listed framebuffer and the walk.
  ~ServicePortSearch();
  ServicePortSearch(const ServicePortSearch&) = delete;
  ServicePortSearch& operator=(const ServicePortSearch&) = delete;

  // Starts the one walk over the registry's framebuffers; false when the
  // registry refuses the matching (asked again on the next call).
  bool begin();
  // The framebuffer at `index` among those that have an info dictionary, in
  // registry order: the walk goes only as far as a caller has asked. Null
  // past the last one, or before a successful begin().
  const Framebuffer* framebuffer(std::size_t index);

  // The service's info dictionary (preferred names only), read on the first
  // call for that service; null when it has none.
  const platform::Dictionary* infoDictionary(platform::IOService service);

  // The reply transaction type, once it has been looked up (the outer
  // optional), and what the lookup found.
  std::optional<std::optional<std::uint32_t>> replyTransactionType;

  // The search of the reconfiguration pass that is running, or null. A Pass
  // makes one for as long as it lives; passes do not nest.
  static ServicePortSearch* ofPass();
  class Pass {
   public:
    Pass();
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

   private:
    std::unique_ptr<ServicePortSearch> search_;
    ServicePortSearch* previous_ = nullptr;
  };

  // The unit number a framebuffer location names after its last "@".
  static LocationUnit locationUnit(const std::string& location, std::uint32_t& unit);

 private:
  platform::IOIterator walk_ = platform::kIONullObject;
  bool walkEnded_ = false;
  std::vector<Framebuffer> framebuffers_;
  std::map<platform::IOService, std::optional<platform::Dictionary>> info_;
};

}  // namespace orvane
