// Deliberately wrong: the platform stands below the whole system and includes
// none of it.
#pragma once
#include "base/log.h"
#include "platform/core/clock.h"
