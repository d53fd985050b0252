// The console's look at the display override files installed on the
// simulated Mac: each file under the override folders with its keys.
#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include "console/console.h"
#include "console/console_text.h"
#include "platform/core/paths.h"
#include "platform/core/property_list_file.h"
#include "platform/sim/services.h"

namespace orvane::console {
namespace {

const char* typeName(const platform::Value& v) {
  if (v.isBool()) return "boolean";
  if (v.isInteger()) return "integer";
  if (v.isReal()) return "real";
  if (v.isString()) return "string";
  if (v.isData()) return "data";
  if (v.isDate()) return "date";
  if (v.isArray()) return "array";
  return "dictionary";
}

std::string valueText(const platform::Value& v) {
  if (v.isData()) return std::to_string(v.asData()->size()) + " bytes";
  if (v.isArray()) return std::to_string(v.asArray()->size()) + " entries";
  return oneLine(v.description());
}

bool overrides(Console& console, const Args&) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const std::string root : {"/Library/Displays/Contents/Resources/Overrides",
                                 "/System/Library/Displays/Contents/Resources/Overrides"}) {
    std::error_code ec;
    const fs::path host = platform::hostPath(root);
    for (fs::recursive_directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file()) files.push_back(root + "/" + fs::relative(it->path(), host).generic_string());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) console.print("no override files");
  for (const auto& file : files) {
    struct stat info {};
    const bool known = ::stat(platform::hostPath(file).c_str(), &info) == 0;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", known ? info.st_mode & 0777 : 0);
    console.print("file " + file + " owner=" + platform::sim::adminFileOwner(file).value_or("user") + " mode=" + mode);
    auto dict = platform::dictionaryFromFile(file);
    if (!dict) {
      console.print("  not a property list");
      continue;
    }
    for (const auto& [key, value] : *dict) console.print("  " + key + " " + typeName(value) + " " + valueText(value));
  }
  return true;
}

}  // namespace

const std::vector<Command>& overrideCommands() {
  static const std::vector<Command> part = {
      {"overrides", "", "the display override files installed, with their keys", overrides, NeedsApp::no,
       WhileAlertOpen::allowed, 0, 0},
  };
  return part;
}

}  // namespace orvane::console
