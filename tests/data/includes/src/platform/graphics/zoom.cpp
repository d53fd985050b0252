// Deliberately wrong: the window server includes an internal header of the
// user-defaults store, which cmake/floors.cmake shares with no other room,
// through a name with a doubled slash, and uses only an enum value of it: no
// object shows the use.
#include "platform//defaults/detail/leaving_out.h"
namespace platform {
bool fixtureZoomLeftOut(int step) {
  return step == static_cast<int>(defaults_detail::FixtureLeaving::leftOut);
}
}  // namespace platform
