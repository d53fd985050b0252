#pragma once
// A public header of the user-defaults store that leans on the store's own
// internal header: its room includes it, another facility may not.
#include "platform/defaults/detail/store_cache.h"
