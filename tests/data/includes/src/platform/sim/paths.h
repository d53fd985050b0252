#pragma once
// core's inspection side.
namespace platform::sim {
inline const char* fixtureHome() { return "/home"; }
}  // namespace platform::sim
