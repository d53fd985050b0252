/*
 * Builds a script from a shell command trimmed of blanks and tabs. It can wrap the command in "do
 * shell script" and add the administrator suffix, then compiles the script and runs it.
 */
#include "display/apple_script_shell.h"

namespace orvane {

std::optional<platform::AppleScript> shellScript(const std::string& command, ShellScriptForm form,
                                                 ShellPrivileges privileges) {
  const auto first = command.find_first_not_of(" \t");
  // For example, "  ls \t" becomes "ls"; a command of only blanks becomes empty.
  const std::string trimmed =
      first == std::string::npos ? std::string() : command.substr(first, command.find_last_not_of(" \t") - first + 1);
  std::string source = form == ShellScriptForm::doShellScript ? "do shell script \"" + trimmed + "\"" : trimmed;
  const std::string suffix = " with administrator privileges";
  // The suffix is not added twice when the source already ends with it.
  if (privileges == ShellPrivileges::administrator && !source.ends_with(suffix)) source += suffix;
  return platform::AppleScript::compile(source);
}

std::optional<platform::Dictionary> runAppleScriptShellCommand(const std::string& command, ShellScriptForm form,
                                                               ShellPrivileges privileges) {
  auto script = shellScript(command, form, privileges);
  // A compile failure returns an engaged, empty dictionary, not the empty optional that execute
  // uses for success.
  if (!script) return platform::Dictionary{};
  return script->execute();
}

}  // namespace orvane
