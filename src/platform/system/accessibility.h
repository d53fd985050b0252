// Accessibility-trust stand-in: whether the process may watch and post events.
#pragma once

namespace platform {

// Whether the process is trusted; with `prompt` an untrusted process makes the
// system show the person its prompt to grant trust.
bool isProcessTrustedForAccessibility(bool prompt = false);

}  // namespace platform
