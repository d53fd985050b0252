#pragma once
// core's inspection side.
namespace platform::sim {
inline int fixtureLogLines() { return 2; }
}  // namespace platform::sim
