// The store includes its own public header, and so its own internals: nothing wrong.
#include "platform/defaults/leaky_store.h"
