#include "platform/system/apple_script.h"


#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/detail/executor.h"
#include "platform/core/detail/fatal.h"
#include "platform/core/detail/held_folder.h"
#include "platform/core/detail/home_folder.h"
#include "platform/core/dispatch.h"
#include "platform/core/paths.h"
#include "platform/core/detail/plist_io.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/services.h"
#include "platform/system/detail/file_owners.h"

namespace platform {
namespace {

constexpr char kPrefix[] = "do shell script \"";
constexpr char kAdminSuffix[] = " with administrator privileges";

struct ScriptState {
  std::mutex mutex;
  std::deque<bool> credentialAnswers;
  sim::CredentialResponder responder;
  std::vector<sim::AdminScriptRecord> records;
  ScriptState() {
    core_detail::registerResetHook("system.adminShell", [this] {
      std::lock_guard lock(mutex);
      credentialAnswers.clear();
      responder = nullptr;
      records.clear();
    });
  }
};

ScriptState& scriptState() {
  static ScriptState s;
  return s;
}

void store(sim::AdminScriptRecord record) {
  std::lock_guard lock(scriptState().mutex);
  scriptState().records.push_back(std::move(record));
}

Dictionary errorInfo(int number, const std::string& message) {
  return {{kScriptErrorNumber, number}, {kScriptErrorMessage, message}, {kScriptErrorBriefMessage, message}};
}

// One word of a command: a single-quoted argument or a plain word.
struct Token {
  std::string text;
  bool quoted = false;
};

bool isPlainChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '/' || c == ':';
}

// Splits one command at single blanks; refused, saying why, for anything that
// is neither a plain word nor a single-quoted argument.
Result<std::vector<Token>> tokenize(const std::string& command) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < command.size()) {
    if (command[i] == ' ') return failure("unexpected blank");
    Token t;
    if (command[i] == '\'') {
      const auto close = command.find('\'', i + 1);
      if (close == std::string::npos) return failure("unterminated quote");
      t.text = command.substr(i + 1, close - i - 1);
      t.quoted = true;
      i = close + 1;
      if (t.text.empty()) return failure("empty argument");
    } else {
      while (i < command.size() && command[i] != ' ') {
        if (!isPlainChar(command[i])) return failure(std::string("character '") + command[i] + "' outside quotes");
        t.text += command[i++];
      }
    }
    tokens.push_back(std::move(t));
    if (i < command.size()) {
      if (command[i] != ' ' || i + 1 == command.size()) return failure("arguments must be separated by one blank");
      ++i;
    }
  }
  return tokens;
}

// Why a walk refused a path, as a command says it: the path leaves the file
// system (and, when a link leads out of the home itself, why).
std::string leaves(const std::string& path, const PathLinks& refusal) {
  return "path " + path + " leaves the file system" +
         (refusal.trouble == PathLinks::Trouble::leadsOutside ? "" : " (" + refusal.why() + ")");
}

// An absolute path of the simulated Mac, checked to stay inside its root
// (`root`, held, when given; else the root the home holds).
Result<void> checkMacPath(const std::string& path, const core_detail::Folder* root = nullptr) {
  if (path.empty() || path.front() != '/') return failure("path " + path + " is not absolute");
  for (std::size_t start = 1; start <= path.size();) {
    const auto end = path.find('/', start);
    const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return failure("path " + path + " leaves its folder");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const auto reached = root ? core_detail::reachInRoot(*root, path, FinalLink::follow, core_detail::MakeFolders::no)
                            : core_detail::reachInRoot(path, FinalLink::follow, core_detail::MakeFolders::no);
  if (!reached) return failure(leaves(path, reached.error()));
  return {};
}

// The simulated Mac's root, held for one script from its first step through
// its last: every walk of its commands, every step on a file and the owners
// table's read and save act in that one root, as a script's shell acts in
// one file system, so that another folder put in its place meanwhile (by
// another program, between two commands or within one) keeps its files and
// its table as they are. A root that is not there when the first step comes
// is held once a step makes it.
class ScriptRoot {
 public:
  // The root held, for a step that makes the folders missing on its way as
  // `make` says; refused as a walk is.
  Result<const core_detail::Folder*, PathLinks> hold(core_detail::MakeFolders make) {
    if (!held_ || (!*held_ && held_->missing() && make == core_detail::MakeFolders::yes)) {
      auto root = core_detail::rootFolder(make);
      if (!root) return failure(std::move(root).error());
      held_ = std::move(*root);
    }
    return &*held_;
  }
  // The root held, once a step's walk held it.
  const core_detail::Folder& folder() const { return *held_; }

 private:
  std::optional<core_detail::Folder> held_;
};

// The script's root, for a step of `command` on `path`, checked again just
// before the step acts on it (the folders on the way may have changed while
// the credentials prompt was open). `command` leads the reason it is refused with.
Result<const core_detail::Folder*> checkedRoot(ScriptRoot& root, const std::string& path,
                                               core_detail::MakeFolders make, const std::string& command) {
  const auto held = root.hold(make);
  if (!held) return failure(command + ": " + leaves(path, held.error()));
  if (auto checked = checkMacPath(path, *held); !checked) return failure(command + ": " + checked.error());
  return *held;
}

// Reaches a path below the script's root, checked (checkedRoot): the step
// acts on the very folders the walk opened, never on a name resolved again.
Result<core_detail::Reached> reachMacPath(ScriptRoot& root, const std::string& path, FinalLink last,
                                          core_detail::MakeFolders make, const std::string& command) {
  const auto held = checkedRoot(root, path, make, command);
  if (!held) return failure(held.error());
  auto reached = core_detail::reachInRoot(**held, path, last, make);
  if (!reached) return failure(command + ": " + leaves(path, reached.error()));
  return std::move(*reached);
}

// What is at `place` (unfollowed); none when nothing is, or its folder is not there.
std::optional<struct stat> statAt(const core_detail::Place& place) {
  struct stat info {};
  if (!place.folder || ::fstatat(place.folder.fd(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return info;
}

// The lock that holds the home is never removed, moved or replaced by a command.
Result<void> notTheLock(const std::string& command, const std::string& path, const core_detail::Place& place) {
  if (const auto info = statAt(place))
    if (auto lock = core_detail::lockFileWords(*info)) return failure(command + ": " + path + ": " + *lock);
  return {};
}

// One command the Mac knows, ready to run in the script's root: done, or the error message.
struct Step {
  std::string text;
  std::function<Result<void>(ScriptRoot&)> run;
};

Result<void> removeFile(ScriptRoot& root, const std::string& path) {
  const auto reached = reachMacPath(root, path, FinalLink::keep, core_detail::MakeFolders::no, "rm");
  if (!reached) return failure(reached.error());
  const core_detail::Place& own = reached->own;
  const auto info = statAt(own);
  if (!info) return {};
  if (S_ISDIR(info->st_mode)) return failure("rm: " + path + ": is a directory");
  if (auto lock = notTheLock("rm", path, own); !lock) return lock;
  if (::unlinkat(own.folder.fd(), own.name.c_str(), 0) != 0 && errno != ENOENT)
    return failure("rm: " + path + ": " + std::strerror(errno));
  system_detail::file_owners::removed(root.folder(), reached->resolved, {info->st_dev, info->st_ino});
  return {};
}

Result<void> makeDirectories(ScriptRoot& root, const std::string& path) {
  const auto held = checkedRoot(root, path, core_detail::MakeFolders::yes, "mkdir");
  if (!held) return failure(held.error());
  auto folder = core_detail::folderInRoot(**held, path, core_detail::MakeFolders::yes);
  if (!folder) return failure("mkdir: " + leaves(path, folder.error()));
  if (*folder) return {};
  // Something that is no folder stands in its way, or its folder cannot be made.
  const auto reached = core_detail::reachInRoot(**held, path, FinalLink::follow, core_detail::MakeFolders::no);
  if (reached && statAt(reached->place)) return failure("mkdir: " + path + ": File exists");
  return failure("mkdir: " + path + ": " + folder->error());
}

Result<void> moveFile(ScriptRoot& root, const std::string& from, const std::string& to) {
  const auto source = reachMacPath(root, from, FinalLink::keep, core_detail::MakeFolders::no, "mv");
  if (!source) return failure(source.error());
  auto target = reachMacPath(root, to, FinalLink::follow, core_detail::MakeFolders::no, "mv");
  if (!target) return failure(target.error());
  if (!statAt(source->own)) return failure("mv: " + from + ": No such file or directory");
  // Into a folder that is there, under the source's own name.
  core_detail::Place into = target->place.again();
  std::string moved = target->resolved;
  if (const auto info = statAt(into); info && S_ISDIR(info->st_mode)) {
    core_detail::Descriptor fd(
        ::openat(into.folder.fd(), into.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return failure("mv: rename " + from + " to " + to + ": " + std::strerror(errno));
    into = {core_detail::Folder::held(std::move(fd), into.path()), source->own.name};
    moved = (moved == "/" ? "" : moved) + "/" + source->own.name;
  }
  if (auto lock = notTheLock("mv", from, source->own); !lock) return lock;
  if (auto lock = notTheLock("mv", to, into); !lock) return lock;
  if (!into.folder || ::renameat(source->own.folder.fd(), source->own.name.c_str(), into.folder.fd(),
                                 into.name.c_str()) != 0)
    return failure("mv: rename " + from + " to " + to + ": " +
                   (into.folder ? std::strerror(errno) : into.folder.error()));
  system_detail::file_owners::moved(root.folder(), source->resolved, moved);
  return {};
}

Result<void> writeBool(ScriptRoot& root, const std::string& domain, const std::string& key, bool value) {
  const std::string macPath =
      domain.front() == '/' ? domain + ".plist" : "/var/root/Library/Preferences/" + domain + ".plist";
  const auto reached = reachMacPath(root, macPath, FinalLink::follow, core_detail::MakeFolders::yes, "defaults");
  if (!reached) return failure(reached.error());
  Dictionary dict;
  // What the reader cannot hold stays in the file as it is, but under the key written.
  core_detail::plistio::KeptEntries kept;
  auto existing = core_detail::plistio::readFile(reached->place, {}, core_detail::plistio::Keep::unread);
  if (existing) {
    kept = std::move(existing->kept);
    core_detail::plistio::removePartlyRead(existing->dictionary, kept);
    dict = std::move(existing->dictionary);
  } else if (existing.error().failure != core_detail::plistio::ReadFailure::missing) {
    return failure("Could not read domain " + domain + "; it is not a valid property list");
  }
  dict[key] = value;
  std::erase_if(kept, [&key](const core_detail::plistio::KeptEntry& entry) { return entry.key == key; });
  if (!core_detail::plistio::writeDictionary(reached->place, dict, kept))
    return failure("Could not write domain " + domain);
  return {};
}

// The simulated Mac has no other users: chown records the owner in the
// simulated file system (the files under its root belong to whoever runs the
// simulation). As chown does, it gives the file a link leads to.
Result<void> changeOwner(ScriptRoot& root, const std::string& path, const std::string& owner) {
  const auto reached = reachMacPath(root, path, FinalLink::follow, core_detail::MakeFolders::no, "chown");
  if (!reached) return failure(reached.error());
  if (!statAt(reached->place)) return failure("chown: " + path + ": No such file or directory");
  system_detail::file_owners::setOwner(root.folder(), reached->resolved, owner);
  return {};
}

Result<void> changeMode(ScriptRoot& root, const std::string& path) {
  const auto reached = reachMacPath(root, path, FinalLink::follow, core_detail::MakeFolders::no, "chmod");
  if (!reached) return failure(reached.error());
  const core_detail::Place& place = reached->place;
  if (!statAt(place)) return failure("chmod: " + path + ": No such file or directory");
  if (::fchmodat(place.folder.fd(), place.name.c_str(), 0644, AT_SYMLINK_NOFOLLOW) != 0)
    return failure("chmod: " + path + ": " + std::strerror(errno));
  return {};
}

Result<Step> parseStep(const std::string& text) {
  const auto tokens = tokenize(text);
  if (!tokens) return failure(tokens.error());
  const std::vector<Token>& t = *tokens;
  auto word = [&](std::size_t i, const char* w) { return i < t.size() && !t[i].quoted && t[i].text == w; };
  // The arguments at `at` as paths, single-quoted and checked: each refusal says why.
  auto quotedPaths = [&](std::initializer_list<std::size_t> at) -> Result<void> {
    for (std::size_t i : at) {
      if (!t[i].quoted) return failure("path " + t[i].text + " must be single-quoted");
      if (auto checked = checkMacPath(t[i].text); !checked) return checked;
    }
    return {};
  };
  auto step = [&](std::initializer_list<std::size_t> paths,
                  std::function<Result<void>(ScriptRoot&)> run) -> Result<Step> {
    if (auto checked = quotedPaths(paths); !checked) return failure(checked.error());
    return Step{text, std::move(run)};
  };
  if (t.size() == 3 && word(0, "rm") && word(1, "-f"))
    return step({2}, [p = t[2].text](ScriptRoot& root) { return removeFile(root, p); });
  if (t.size() == 3 && word(0, "mkdir") && word(1, "-p"))
    return step({2}, [p = t[2].text](ScriptRoot& root) { return makeDirectories(root, p); });
  if (t.size() == 3 && word(0, "mv"))
    return step({1, 2}, [a = t[1].text, b = t[2].text](ScriptRoot& root) { return moveFile(root, a, b); });
  if (t.size() == 3 && word(0, "chown") && word(1, "root:wheel"))
    return step({2}, [p = t[2].text](ScriptRoot& root) { return changeOwner(root, p, "root:wheel"); });
  if (t.size() == 3 && word(0, "chmod") && word(1, "644"))
    return step({2}, [p = t[2].text](ScriptRoot& root) { return changeMode(root, p); });
  if (t.size() == 6 && word(0, "defaults") && word(1, "write") && word(4, "-bool") && (word(5, "YES") || word(5, "NO"))) {
    const std::string& domain = t[2].text;
    // A domain given as a path names the file with ".plist" added: that is the path checked.
    if (domain.front() == '/') {
      if (auto checked = checkMacPath(domain + ".plist"); !checked) return failure(checked.error());
    } else if (domain.find('/') != std::string::npos) {
      return failure("domain " + domain + " is neither a path nor a name");
    }
    if (t[3].text.find('/') != std::string::npos) return failure("key " + t[3].text + " is not a key");
    return step({}, [domain, key = t[3].text, on = word(5, "YES")](ScriptRoot& root) {
      return writeBool(root, domain, key, on);
    });
  }
  return failure("not a command this Mac carries out");
}

bool askForCredentials(const std::string& source) {
  sim::CredentialResponder responder;
  {
    std::lock_guard lock(scriptState().mutex);
    if (!scriptState().credentialAnswers.empty()) {
      const bool answer = scriptState().credentialAnswers.front();
      scriptState().credentialAnswers.pop_front();
      return answer;
    }
    responder = scriptState().responder;
  }
  if (!responder)
    core_detail::fatal("administrator credentials were asked for with no scripted answer, for:\n" + source);
  // The prompt is the system's own window in front of the app: the person
  // answers it on the main thread, in a modal loop where the app's main-queue
  // work runs on meanwhile, whichever queue waits for the answer. A command
  // run from a background queue thus leaves the app's windows working while
  // the prompt is open.
  bool answer = false;
  auto ask = [&] {
    core_detail::NestedMainLoopScope modalLoop;
    answer = responder(source);
  };
  if (isMainThread())
    ask();
  else
    mainQueue().sync(ask);
  return answer;
}

}  // namespace

std::optional<AppleScript> AppleScript::compile(const std::string& source) {
  sim::AdminScriptRecord record;
  record.source = source;
  const std::string prefix = kPrefix, suffix = kAdminSuffix;
  bool ok = source.compare(0, prefix.size(), prefix) == 0;
  std::string command, rest;
  if (ok) {
    const auto close = source.find('"', prefix.size());
    ok = close != std::string::npos;
    if (ok) {
      command = source.substr(prefix.size(), close - prefix.size());
      rest = source.substr(close + 1);
    }
  }
  ok = ok && (rest.empty() || rest == suffix) && command.find('\\') == std::string::npos;
  for (char c : source)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ok = false;
  record.compiled = ok;
  if (!ok) {
    store(std::move(record));
    return std::nullopt;
  }
  return AppleScript(source, command, !rest.empty());
}

std::optional<Dictionary> AppleScript::execute() const {
  sim::AdminScriptRecord record;
  record.source = source_;
  record.compiled = true;
  auto refuse = [&](const std::string& why) {
    record.error = errorInfo(kScriptRefusedError, "sh: refused by the simulated Mac: " + why);
    store(record);
    return record.error;
  };
  if (!admin_) return refuse("only commands with administrator privileges are carried out");

  // Trim blanks and tabs as the shell would see them; an empty command does nothing.
  std::string command = command_;
  while (!command.empty() && (command.front() == ' ' || command.front() == '\t')) command.erase(command.begin());
  while (!command.empty() && (command.back() == ' ' || command.back() == '\t')) command.pop_back();

  std::vector<Step> steps;
  if (!command.empty()) {
    const std::string joiner = " && ";
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
      const auto at = command.find(joiner, start);
      parts.push_back(command.substr(start, at == std::string::npos ? std::string::npos : at - start));
      if (at == std::string::npos) break;
      start = at + joiner.size();
    }
    for (auto& part : parts) {
      for (char c : part)
        if (std::string(";|&<>$`\"\\\t*?~").find(c) != std::string::npos)
          return refuse(part + ": character '" + std::string(1, c) + "' is not allowed");
      auto step = parseStep(part);
      if (!step) return refuse(part + ": " + step.error());
      steps.push_back(std::move(*step));
    }
  }

  record.prompted = true;
  record.approved = askForCredentials(source_);
  if (!record.approved) {
    record.error = errorInfo(kScriptUserCanceledError, "User canceled.");
    store(record);
    return record.error;
  }
  ScriptRoot root;
  for (auto& step : steps) {
    record.commandsRun.push_back(step.text);
    if (auto done = step.run(root); !done) {
      record.error = errorInfo(1, done.error());
      store(record);
      return record.error;
    }
  }
  store(record);
  return std::nullopt;
}

namespace sim {

void queueCredentialAnswer(bool approve) {
  std::lock_guard lock(scriptState().mutex);
  scriptState().credentialAnswers.push_back(approve);
}

void setCredentialResponder(CredentialResponder responder) {
  std::lock_guard lock(scriptState().mutex);
  scriptState().responder = std::move(responder);
}

std::optional<std::string> adminFileOwner(const std::string& macPath) {
  const auto reached = core_detail::reachInRoot(macPath, FinalLink::follow, core_detail::MakeFolders::no);
  if (!reached || !statAt(reached->place)) return std::nullopt;
  return system_detail::file_owners::ownerOf(reached->resolved);
}

std::vector<AdminScriptRecord> adminScripts() {
  std::lock_guard lock(scriptState().mutex);
  return scriptState().records;
}

}  // namespace sim
}  // namespace platform
