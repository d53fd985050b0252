#pragma once
// Deliberately wrong: core's internals declared in the platform's public
// namespace, and in a namespace that is no room's.
namespace platform {
int fixtureInternal();
}  // namespace platform

namespace platform::detail {
int fixtureHook();
}  // namespace platform::detail
