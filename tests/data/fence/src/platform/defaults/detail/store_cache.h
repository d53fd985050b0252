/*
 * Declares one function in the internal namespace of the defaults store.
 */
#pragma once
namespace platform::defaults_detail {
int fixtureCachedKeys();
}  // namespace platform::defaults_detail
