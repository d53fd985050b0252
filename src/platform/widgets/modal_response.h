// What a modal session answers when it ends (AppKit's modal responses): a
// panel's OK and Cancel, an alert's buttons from 1000 up (alert.h), and abort
// for a session ended from outside with nothing pressed, as the application
// ends one when the run ends while it is open. Abort is no button's answer:
// a caller takes it for none of its choices.
#pragma once

namespace platform {

enum class ModalResponse { abort = -1001, cancel = 0, ok = 1 };

// An alert's runModal answers this when no button ended it.
inline constexpr int kModalResponseAbort = static_cast<int>(ModalResponse::abort);

}  // namespace platform
