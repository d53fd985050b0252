// CoreBrightness stand-in: the night-shift client (blue-light reduction) and the
// true-tone client. Both act on the whole Mac; any number of clients share it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// Night shift's 320-byte status record. Byte 0: active now; byte 1: enabled.
struct BlueLightStatus {
  std::array<std::uint8_t, 320> bytes{};
  bool active() const { return bytes[0] != 0; }
  bool enabled() const { return bytes[1] != 0; }
};

class BlueLightClient {
 public:
  BlueLightClient();
  ~BlueLightClient();
  BlueLightClient(const BlueLightClient&) = delete;
  BlueLightClient& operator=(const BlueLightClient&) = delete;

  // Whether the Mac offers night shift at all.
  static bool supportsBlueLightReduction();
  // Fills the status record; false when it cannot be read.
  bool getBlueLightStatus(BlueLightStatus& status) const;
  // The strength (0 ... 1); false when it cannot be read.
  bool getStrength(float& strength) const;
  // Sets the strength (limited to 0 ... 1); `commit` keeps it as the user's setting.
  bool setStrength(float strength, bool commit);
  bool setEnabled(bool enabled);
  // Called with the new status whenever night shift is switched on or off, by
  // anyone; it may run on any queue. An empty function stops the calls.
  void setStatusNotificationBlock(std::function<void(const BlueLightStatus&)> block);

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

class TrueToneClient {
 public:
  bool supported() const;
  // Whether true tone can be used now (the displays that offer it are attached).
  bool available() const;
  bool enabled() const;
  // False, changing nothing, when true tone is not supported or not available.
  bool setEnabled(bool enabled);
};

}  // namespace platform
