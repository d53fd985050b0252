#pragma once
// A public header that leans on an internal one and on a wrapped library: a
// file of the system that reaches it, however deep, compiles both.
#include <nlohmann/json_fwd.hpp>
#include "platform/core/detail/hidden.h"
