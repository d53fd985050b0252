// The dialog in which the crop area of a display's stream is typed in as
// percentages of the display's size, for either kind of stream window.
#pragma once

namespace orvane {

class Display;

// Which stream's crop area the dialog sets up.
enum class CropAreaKind { pip, fullScreen };

// Shows the crop-area dialog of `kind` for the display; when it is confirmed
// with valid numbers, stores the area, brings the stream up to date, rebuilds
// the status menu and closes it.
void showCropAreaDialog(Display& display, CropAreaKind kind);

}  // namespace orvane
