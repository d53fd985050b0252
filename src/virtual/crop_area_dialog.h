// The crop-area dialog of a stream: a modal alert in which the person types
// the size of the area (width and height) and its top-left origin as
// percentages of the source display. One dialog serves both kinds of stream;
// the kind chooses its message, its settings keys and what follows the change.
// Main thread only; the call returns when the person has closed the dialog.
#pragma once

namespace orvane {

class Display;

enum class CropAreaKind { pip, fullScreen };

// Shows the dialog for the display's stream of that kind. OK with four valid
// numbers stores the area (each size 0.01 to 1.0, each origin 0 up to 1.0
// less its size), brings the stream up to date, rebuilds the status menu and
// closes it; Cancel, or any field that is not a plain decimal number, changes
// nothing.
void showCropAreaDialog(Display& display, CropAreaKind kind);

}  // namespace orvane
