// The system's random number generator stand-in: uniformly distributed
// integers, as the standard library's random(in:) gives them.
#pragma once

#include <cstdint>

namespace platform {

// A uniformly random integer in low...high (both included); low when high is
// below it. Safe from any thread.
std::uint32_t randomInRange(std::uint32_t low, std::uint32_t high);

}  // namespace platform
