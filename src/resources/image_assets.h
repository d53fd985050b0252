// The app's own image assets: the names and pixel sizes of the images it
// ships (connector icons, arrangement pictograms, the power image, and the
// stand-ins of system symbols for systems without them).
#pragma once

namespace orvane {

// Gives the system the app's image catalogue (images by name from then on);
// false when the catalogue has a malformed line (logged; the others load).
bool loadImageAssets();

}  // namespace orvane
