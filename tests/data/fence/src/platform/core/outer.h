#pragma once
#include "platform/core/json_public.h"
#include "platform/core/leaky_public.h"
