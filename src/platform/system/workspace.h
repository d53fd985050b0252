// Workspace stand-in: opening URLs and files (system preference panes among
// them) with their default application, and the sleep and wake notifications
// posted on the workspace notification centre.
#pragma once

#include <string>

#include "platform/core/notification_names.h"

namespace platform {

// Opens the URL with its default application; false for text that is not an
// absolute URL (no scheme).
bool openURL(const std::string& url);
// Opens the file or bundle at the absolute path; false when it does not exist.
bool openFile(const std::string& path);

}  // namespace platform
