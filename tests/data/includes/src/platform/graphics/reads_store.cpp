// Deliberately wrong: the window server includes a header of the input room
// that brings in a public header of the user-defaults store, which brings in
// the store's internals: cmake/floors.cmake shares them with no other room.
// A public header of core that brings in core's internals, shared with every
// room, passes.
#include "platform/core/outer.h"
#include "platform/input/reads_store.h"
namespace platform {
int fixtureStoredZoom() { return defaults_detail::fixtureCachedKeys() + detail::fixtureHidden(); }
}  // namespace platform
