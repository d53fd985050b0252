// The machine boot stands above the facilities: it includes their headers,
// and so their internal headers.
#include "platform/defaults/leaky_store.h"
namespace platform {
int fixtureBootKeys() { return defaults_detail::fixtureCachedKeys(); }
}  // namespace platform
