// System-facts stand-in: the OS version (NSProcessInfo), the platform expert's
// machine model (IOKit), the boot time (sysctl kern.boottime) and the System
// Integrity Protection query (csr_check).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct OperatingSystemVersion {
  int majorVersion = 14;
  int minorVersion = 0;
  int patchVersion = 0;
};

OperatingSystemVersion operatingSystemVersion();
// True when the running OS is at least this version.
bool isOperatingSystemAtLeast(int major, int minor = 0, int patch = 0);

// The "model" property of the "IOPlatformExpertDevice" service; empty when unreadable.
std::optional<std::string> platformExpertModel();

struct BootTime {
  long seconds = 0;       // since 1970
  long microseconds = 0;
};
// kern.boottime; empty when the query fails.
std::optional<BootTime> kernelBootTime();

// System Integrity Protection flags (csr_config_t) the query takes.
inline constexpr std::uint32_t kCSRAllowUntrustedKexts = 1u << 0;
inline constexpr std::uint32_t kCSRAllowUnrestrictedFS = 1u << 1;
// csr_check: 0 when every flag of `mask` is allowed by the machine's System
// Integrity Protection configuration, otherwise non-zero (EPERM).
int csrCheck(std::uint32_t mask);

}  // namespace platform
