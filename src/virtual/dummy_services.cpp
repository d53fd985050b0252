// Virtual displays come with their own subsystem; until then there are none to
// restore or associate.
#include "virtual/dummy_services.h"

namespace orvane {

void restoreDummies() {}
void followAssociatedOrientation() {}
void enforceAssociatedConnect() {}
void enforceAssociatedMirror() {}
void activateAssociatedFullScreenStreams() {}

}  // namespace orvane
