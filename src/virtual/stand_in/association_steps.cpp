// Stand-in until the association rules are built: the pass's association
// steps change nothing.
#include "virtual/dummy_services.h"

namespace orvane {

void followAssociatedOrientation() {}
void enforceAssociatedConnect() {}
void enforceAssociatedMirror() {}
void activateAssociatedFullScreenStreams() {}

}  // namespace orvane
