// System-facts stand-in: the OS version (NSProcessInfo), the platform expert's
// machine model (IOKit) and the boot time (sysctl kern.boottime).
#pragma once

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

}  // namespace platform
