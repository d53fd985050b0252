// Running one shell command through the system's script runner, optionally
// with administrator privileges (the system asks the user for credentials).
#pragma once

#include <optional>
#include <string>

#include "platform/core/value.h"
#include "platform/system/apple_script.h"

namespace orvane {

// Whether the command is wrapped in "do shell script" or is a script already.
enum class ShellScriptForm { script, doShellScript };
enum class ShellPrivileges { user, administrator };

// The script for `command` (trimmed of blanks and tabs); empty when the
// system cannot build it.
std::optional<platform::AppleScript> shellScript(const std::string& command, ShellScriptForm form,
                                                 ShellPrivileges privileges);

// Runs the command: empty on success, the script's error information when it
// fails, an empty dictionary when the script cannot be built.
std::optional<platform::Dictionary> runAppleScriptShellCommand(const std::string& command, ShellScriptForm form,
                                                               ShellPrivileges privileges);

}  // namespace orvane
