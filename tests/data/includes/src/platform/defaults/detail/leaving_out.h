/*
 * Internal enum of the user-defaults store; the window server's zoom.cpp compares against leftOut,
 * whose value is 1.
 */
#pragma once
namespace platform::defaults_detail {
enum class FixtureLeaving { kept, leftOut };
}  // namespace platform::defaults_detail
