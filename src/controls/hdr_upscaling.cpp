/*
 * Does nothing unless the display has a Color controller that upscales HDR; otherwise refreshes
 * it, then updates any combined controller for EDR.
 */
#include "controls/hdr_upscaling.h"

#include "controls/color.h"
#include "controls/combined.h"
#include "display/display.h"

namespace orvane {

void refreshHDRUpscaling(Display& display) {
  auto color = firstController<Color>(display);
  if (!color || !color->isHDRUpscale) return;
  color->refresh();
  if (auto combined = combinedController(display)) combined->updateForEDR();
}

}  // namespace orvane
