// Screen-parameter changes: rate-limited re-checks of every display's
// extended-dynamic-range headroom. Main thread only.
#pragma once

#include "platform/graphics/geometry.h"

namespace orvane {

// Who calls screenParametersChanged: the notification, or its deferred re-run.
enum class ScreenParametersCall { notification, rerun };

// At most one evaluation per 0.3 s; a call inside that window schedules one
// re-run 0.4 s later. An evaluation refreshes HDR upscaling and requests a
// reconfiguration for every display whose headroom changed.
void screenParametersChanged(ScreenParametersCall call);

// The rate limit and the re-run delay.
inline constexpr double kScreenParametersMinimumInterval = 0.3;
inline constexpr double kScreenParametersRerunDelay = 0.4;

// Forgets the module state (a fresh start).
void resetScreenParameterGlobals();

}  // namespace orvane
