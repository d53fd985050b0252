// Workspace stand-in: opening URLs and files (system preference panes among
// them) with their default application, the running applications, and the
// sleep, wake and application notifications posted on the workspace
// notification centre (on the main thread).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/notification_names.h"
#include "platform/core/notifications.h"

namespace platform {

inline constexpr char kWorkspaceDidLaunchApplicationNotification[] = "NSWorkspaceDidLaunchApplicationNotification";
inline constexpr char kWorkspaceDidActivateApplicationNotification[] = "NSWorkspaceDidActivateApplicationNotification";
inline constexpr char kWorkspaceDidTerminateApplicationNotification[] = "NSWorkspaceDidTerminateApplicationNotification";
// The user-info key of the running application in the three notifications above.
inline constexpr char kWorkspaceApplicationKey[] = "NSWorkspaceApplicationKey";

// A running application (NSRunningApplication). Two are the same application
// when their process identifiers are equal.
struct RunningApplication {
  std::optional<std::string> bundleIdentifier;
  int processIdentifier = 0;
  bool operator==(const RunningApplication& o) const { return processIdentifier == o.processIdentifier; }
};

// This app.
std::shared_ptr<const RunningApplication> currentApplication();
// The running applications, in launch order (this app first).
std::vector<std::shared_ptr<const RunningApplication>> runningApplications();
// The running application of a workspace notification; none when it carries none.
std::shared_ptr<const RunningApplication> applicationOfNotification(const Notification& notification);

// Whether the text forms a URL (URL(string:)): not empty, and only the
// characters a URL may hold (no spaces, controls or other characters that
// would need escaping). A URL without a scheme is a relative one.
bool formsURL(const std::string& text);
// Opens the URL with its default application; false for text that is not an
// absolute URL (no scheme).
bool openURL(const std::string& url);
// Opens the file or bundle at the absolute path; false when it does not exist.
bool openFile(const std::string& path);

}  // namespace platform
