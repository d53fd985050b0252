// Script stand-in for the one kind of script the app runs: a shell command with
// administrator privileges ("do shell script \"...\" with administrator
// privileges"). No text ever reaches a real shell: the simulated Mac asks the
// person for credentials and then carries out only the command forms it knows,
// joined by " && " and stopping at the first failure, inside its own file system:
//   rm -f 'PATH'    mkdir -p 'PATH'    mv 'FROM' 'TO'
//   chown root:wheel 'PATH'    chmod 644 'PATH'
//   defaults write DOMAIN KEY -bool YES|NO   (DOMAIN and KEY quoted, or plain words)
// Paths are absolute paths of the simulated Mac; ".." is refused. Anything else
// (";", "|", "&", "<", ">", "$", backquotes, unquoted paths, other commands) is
// refused with an error before anything runs or credentials are asked for.
#pragma once

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace platform {

// Keys of the error information a failed script reports.
inline constexpr char kScriptErrorNumber[] = "NSAppleScriptErrorNumber";
inline constexpr char kScriptErrorMessage[] = "NSAppleScriptErrorMessage";
inline constexpr char kScriptErrorBriefMessage[] = "NSAppleScriptErrorBriefMessage";
// The error number when the person cancels the credentials prompt.
inline constexpr int kScriptUserCanceledError = -128;
// The error number when the simulated Mac refuses a command it does not carry out.
inline constexpr int kScriptRefusedError = 126;

class AppleScript {
 public:
  // Compiles the source; none when it is not a "do shell script" of one
  // double-quoted string (without backslashes or inner quotes), optionally
  // followed by " with administrator privileges".
  static std::optional<AppleScript> compile(const std::string& source);

  // Runs the script; none on success, else the error information.
  std::optional<Dictionary> execute() const;

  const std::string& source() const { return source_; }
  const std::string& command() const { return command_; }
  bool withAdministratorPrivileges() const { return admin_; }

 private:
  AppleScript(std::string source, std::string command, bool admin)
      : source_(std::move(source)), command_(std::move(command)), admin_(admin) {}
  std::string source_;
  std::string command_;
  bool admin_;
};

}  // namespace platform
