// Stand-in for the crop-area dialog until it is built: it only records the
// call with the display and the kind of stream.
#include "display/display.h"
#include "virtual/crop_area_dialog.h"
#include "virtual/stand_in/recorded_calls.h"

namespace orvane {

void showCropAreaDialog(Display& display, CropAreaKind kind) {
  recordVirtualCall("showCropAreaDialog", display.prefsId(),
                    std::string("kind ") + (kind == CropAreaKind::pip ? "pip" : "fullScreen"));
}

}  // namespace orvane
