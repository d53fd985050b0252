// Deliberately wrong: the base layer may not include the application.
#include "app/app_delegate.h"
#include "base/token.h"
#include "platform/core/clock.h"
