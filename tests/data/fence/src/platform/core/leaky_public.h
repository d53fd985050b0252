#pragma once
#include "platform/core/detail/executor.h"
