#pragma once
#include "platform/core/inner.h"
