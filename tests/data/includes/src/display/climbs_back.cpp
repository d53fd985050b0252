// Deliberately wrong: the system includes the simulation through a link to
// a folder and ".." after it, which climbs from where the link leads, in a
// spelling the include lines do not show.
#include /* up from the folder the link names */ "display/planted_system/../sim/notifications.h"
namespace orvane {
int fixtureNoticed() { return platform::sim::fixtureNotices(); }
}  // namespace orvane
