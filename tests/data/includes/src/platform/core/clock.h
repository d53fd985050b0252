#pragma once
namespace platform {
int fixtureTicks();
}  // namespace platform
