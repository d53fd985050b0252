#pragma once
// core's inspection side.
namespace platform::sim {
inline int fixtureSeed() { return 3; }
}  // namespace platform::sim
