// What the reconfiguration pass asks of the controls: colour tables, dimming
// overlays, and the DDC queue drained before the process ends.
#pragma once

namespace orvane {

class Display;

// How many times another program changed a display's gamma tables since the last pass.
extern int colorInterferenceCount;

// How restoreColorTables treats the colour controllers' original tables, their
// re-application and the displays' live tables.
enum class OriginalTables { keep, read };
enum class Reapply { yes, skip };
enum class TableRewrite { none, rewrite };
// Gives every display its ColorSync tables back (after writing each display's
// live tables back unchanged when asked), re-reads the colour controllers'
// originals when asked and re-applies every controller that had written.
void restoreColorTables(OriginalTables originals, Reapply reapply, TableRewrite rewrite);
// Re-fits every dimming overlay to its display's screen; drops those whose display has none.
void updateOverlays();
// Closes every dimming overlay; whether there was one.
bool destroyAllOverlays();
// Waits until queued DDC writes have reached their monitors, at most `seconds`;
// false when the bound was hit.
bool waitForDDCQueueToDrain(double seconds);
// Once a display has its I2C service: when it has a DDC controller, logs that
// the display seems suitable for DDC, marks the controller as reached over I2C
// and restores its values.
void startDDCController(Display& display);
// Switches the display's DDC backlight on (synchronous form) when it has a DDC controller.
void switchDDCBacklightOnForTermination(Display& display);

}  // namespace orvane
