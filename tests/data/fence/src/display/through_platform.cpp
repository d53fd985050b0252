// A system file that gets a wrapped library through a platform header.
#include "platform/core/json_public.h"
