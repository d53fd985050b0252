/*
 * Core's internal header, reached from public headers through inner.h; fixtureHidden always
 * returns 2.
 */
#pragma once
namespace platform::detail {
inline int fixtureHidden() { return 2; }
}  // namespace platform::detail
