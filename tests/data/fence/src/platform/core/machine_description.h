// The machine description the simulation builds a Mac from; it reads JSON,
// which is the platform's own business.
#pragma once
#include "platform/core/json_section.h"
