// Simulation side of the small system services and the libraries: what the
// person and the machine do (trust, audio devices, sleep, credentials,
// shortcut keys) and what each service recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/machine_description.h"
#include "platform/core/result.h"
#include "platform/core/value.h"
#include "platform/sim/notifications.h"
#include "platform/system/crash_reporter.h"
#include "platform/system/launch_at_login.h"

namespace platform::sim {

// Accessibility trust.
void setAccessibilityTrusted(bool trusted);
int accessibilityPromptCount();  // system prompts shown to the person
// When each of those prompts was shown (seconds since the reference date), oldest first.
std::vector<double> accessibilityPrompts();

// Audio devices: replaces the machine's devices (the one marked default, else
// the first, becomes the default output); refused, naming the field, for an
// unnamed or repeated device or two defaults.
Result<void> setAudioDevices(const std::vector<machine::AudioDeviceDescription>& devices);
// Makes the named device (none: no device) the default output and announces
// the change on the main queue; false when there is no such device.
bool setDefaultOutputDevice(const std::optional<std::string>& name);

// System on-screen display.
struct OSDShow {
  std::int64_t image = 0;  // the system's image number
  std::uint32_t displayID = 0;
  int priority = 0;
  int msecUntilFade = 0;
  int filledChiclets = 0;
  int totalChiclets = 0;
  bool locked = false;
  bool withLevel = true;  // the seven-argument form; false: the four-argument one (no level)
  double time = 0;  // seconds since the reference date
};
void setOSDAvailable(bool available);
std::vector<OSDShow> osdShows();
std::size_t osdShowCount();  // how many osdShows() holds, without copying them

// Launch at login.
void setLoginItemStatus(LoginItemStatus status);
void setLoginItemNeedsApproval(bool needsApproval);  // registering leaves it awaiting approval
void setLoginItemFailures(bool registerFails, bool unregisterFails);
void setLoginJobs(std::optional<Array> jobs);  // none: the job list cannot be read
std::optional<Array> loginJobs();

// Software updater.
struct UpdaterRecord {
  int controllersCreated = 0;
  bool started = false;
  int userChecks = 0;        // checks the person asked for (with their window)
  int backgroundChecks = 0;  // scheduled checks at start
  std::vector<std::string> channelsAtLastCheck;
};
UpdaterRecord updaterRecord();

// Crash-report client.
struct CrashReporterCall {
  bool start = false;  // false: a stop
  CrashReporterOptions options;
  bool accepted = false;
};
std::vector<CrashReporterCall> crashReporterCalls();

// Other applications launching, coming to the front and quitting: the
// workspace centre announces each on the main queue. The bundle identifier of
// this app activates the app itself. Launch fails for an application already
// running; activate and terminate for one that is not.
bool launchApplication(const std::string& bundleIdentifier);
bool activateApplication(const std::string& bundleIdentifier);
bool terminateApplication(const std::string& bundleIdentifier);

// The application at the front: the last one activated (this app's own
// identifier for the app itself) while it runs; none before any was, or once it quit.
std::optional<std::string> frontApplication();

// Workspace: what was opened, and the machine going to sleep and waking.
struct OpenedItem {
  std::string target;  // the URL or the path
  bool isURL = false;
  bool opened = false;
};
std::vector<OpenedItem> openedItems();
void sleepScreens();   // "screens did sleep"
void systemWillSleep();
void wakeScreens();    // "screens did wake"
void systemDidWake();

// Whether the Mac sleeps and its screens are dark, as the four calls above
// left it: asleep from "will sleep" to "did wake", the screens dark from
// "screens did sleep" to "screens did wake".
struct SleepState {
  bool asleep = false;
  bool screensAsleep = false;
};
SleepState sleepState();

// Administrator shell command: the person's answer to the credentials prompt.
void queueCredentialAnswer(bool approve);
// Answers a prompt that has no queued answer (the console asks the person, the
// test fixture fails the test). Without one, such a prompt is a fatal fault.
// The responder runs on the main thread inside a modal loop, also when the
// command was run from another queue (which waits for the answer): while it
// runs, the person may work the app's windows and let time pass, and the
// app's main-queue work runs (on the virtual clock too, so a test holds the
// prompt open for as long as its responder takes).
using CredentialResponder = std::function<bool(const std::string& scriptSource)>;
void setCredentialResponder(CredentialResponder responder);
struct AdminScriptRecord {
  std::string source;
  bool compiled = false;
  bool prompted = false;
  bool approved = false;
  std::vector<std::string> commandsRun;  // in order, the failing one last
  std::optional<Dictionary> error;
};
std::vector<AdminScriptRecord> adminScripts();
// The owner ("root:wheel") an administrator command gave a file; empty when
// none did. The simulated file system keeps it across runs on one home.
std::optional<std::string> adminFileOwner(const std::string& macPath);

// The user's temporary folder (a Mac path ending in "/"); the default when empty.
void setTemporaryDirectory(std::optional<std::string> macPath);

// Sounds: the system's own sound files need no file under the root; one can be made missing.
void setSystemSoundAvailable(const std::string& path, bool available);
struct SoundPlay {
  std::string path;
  float volume = 1.0f;
  double time = 0;
};
std::vector<SoundPlay> soundsPlayed();

// UUIDs come from this seed from now on (tests get the same UUIDs every run).
void seedUUIDs(std::uint64_t seed);

}  // namespace platform::sim
