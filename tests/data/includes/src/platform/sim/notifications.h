#pragma once
// core's inspection side.
namespace platform::sim {
inline int fixtureNotices() { return 4; }
}  // namespace platform::sim
