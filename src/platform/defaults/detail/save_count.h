// Internal to the platform: how many times the settings store wrote a file,
// for the simulation's inspection side.
#pragma once

#include <cstdint>

namespace platform::defaults_detail {

std::uint64_t filesWritten();
void resetFilesWritten();

}  // namespace platform::defaults_detail
