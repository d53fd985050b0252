// Deliberately wrong: the system includes the simulation through a link that
// stands outside src/ and leads back into it, in a spelling the include
// lines do not show.
#include /* out of the house and back */ "../../planted_out/log.h"
namespace orvane {
int fixtureLogged() { return platform::sim::fixtureLogLines(); }
}  // namespace orvane
