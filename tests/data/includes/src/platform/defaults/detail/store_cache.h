/*
 * Internal header of the user-defaults store; fixtureCachedKeys returns 3 to whoever reaches it.
 */
#pragma once
namespace platform::defaults_detail {
inline int fixtureCachedKeys() { return 3; }
}  // namespace platform::defaults_detail
