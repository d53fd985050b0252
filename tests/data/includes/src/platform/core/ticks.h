#pragma once
namespace platform {
int fixtureTicksPerSecond();
}  // namespace platform
