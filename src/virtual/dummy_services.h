// What start-up and the reconfiguration pass ask of the virtual displays.
#pragma once

namespace orvane {

// Re-creates the virtual displays kept in the settings.
void restoreDummies();
// The association steps of the pass: orientation, connection, mirroring and
// full-screen streams following the associated real displays.
void followAssociatedOrientation();
void enforceAssociatedConnect();
void enforceAssociatedMirror();
void activateAssociatedFullScreenStreams();

}  // namespace orvane
