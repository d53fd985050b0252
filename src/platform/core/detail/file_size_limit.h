// Internal to the platform: a file written beyond the process's file-size
// limit (ulimit -f) is a write that fails, not the end of the process.
#pragma once

namespace platform::core_detail {

// From the first call on, a write that would pass the limit fails with
// EFBIG ("File too large") like any other failed write, instead of the
// process being ended by SIGXFSZ, as that signal does by default. Every file
// writer calls it before it writes; the signal's disposition is the process's.
void failWritesBeyondTheFileSizeLimit();

}  // namespace platform::core_detail
