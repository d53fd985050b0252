// Deliberately wrong: the system includes the machine description, a public
// header of the platform that is the simulation's all the same (and brings
// the JSON library along, which is the description's own business).
#include "platform/core/machine_description.h"
namespace orvane {
int fixtureDescribedDisplays() { return platform::machine::fixtureDisplayCount(); }
}  // namespace orvane
