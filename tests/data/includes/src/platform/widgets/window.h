/*
 * Widget kit header declaring fixtureWindowWidth; including it also pulls in core's clock header.
 */
#pragma once
#include "platform/core/clock.h"
namespace platform {
int fixtureWindowWidth();
}  // namespace platform
