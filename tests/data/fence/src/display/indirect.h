// A system header whose platform header pulls in an internal one.
#pragma once
#include "platform/core/leaky_public.h"
