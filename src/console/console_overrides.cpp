// The console's look at the display override files installed on the
// simulated Mac: each file under the override folders with its keys.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <sys/stat.h>

#include "console/console.h"
#include "console/console_text.h"
#include "platform/core/paths.h"
#include "platform/core/property_list_file.h"
#include "platform/sim/services.h"

namespace orvane::console {
namespace {

// Any value that matches none of the earlier checks is named dictionary, so the order of the
// checks decides the name.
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

// Data of 32-bit big-endian words (a size, a size with its flags), as the
// window server reads it: "2560x1440", or "5120x2880 1 0x200000"; none for other data.
std::optional<std::string> wordsText(const platform::Data& data) {
  // Needs at least the two size words and whole words only. Example: 10 bytes, or 4 bytes, gives
  // none.
  if (data.size() < 8 || data.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint32_t> words;
  // Each group of four bytes is read high byte first: 00 00 0A 00 becomes 2560.
  for (std::size_t i = 0; i < data.size(); i += 4)
    words.push_back(static_cast<std::uint32_t>(data[i]) << 24 | static_cast<std::uint32_t>(data[i + 1]) << 16 |
                    static_cast<std::uint32_t>(data[i + 2]) << 8 | data[i + 3]);
  std::string text = std::to_string(words[0]) + "x" + std::to_string(words[1]);
  for (std::size_t i = 2; i < words.size(); ++i) {
    char word[16];
    // Words after the size print in decimal up to 9 and in hex above that, so 1 stays "1" and
    // 2097152 prints as "0x200000".
    std::snprintf(word, sizeof word, words[i] > 9 ? "0x%x" : "%u", words[i]);
    text += std::string(" ") + word;
  }
  return text;
}

std::string valueText(const std::string& key, const platform::Value& v) {
  // Data shows only its length and arrays their count; every other value is one line of its
  // description.
  if (v.isData()) return std::to_string(v.asData()->size()) + " bytes";
  if (v.isArray()) {
    std::string text = std::to_string(v.asArray()->size()) + " entries";
    // The scaled resolutions, each by its size.
    if (key == "scale-resolutions")
      for (std::size_t i = 0; i < v.asArray()->size(); ++i) {
        const auto* data = (*v.asArray())[i].asData();
        // An element that is not data, or is data that wordsText rejects, shows as "?".
        const auto words = data ? wordsText(*data) : std::nullopt;
        text += (i ? ", " : ": ") + words.value_or("?");
      }
    return text;
  }
  return oneLine(v.description());
}

bool overrides(Console& console, const Args&) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  // The two roots are walked in this order, but the list is sorted later, so the output is ordered
  // by path alone.
  for (const std::string root : {"/Library/Displays/Contents/Resources/Overrides",
                                 "/System/Library/Displays/Contents/Resources/Overrides"}) {
    std::error_code ec;
    const auto resolved = platform::resolvedHostPath(root);
    // A root that does not resolve on the host is skipped. A walk error ends that root's walk
    // without a message.
    if (!resolved) continue;
    const fs::path& host = *resolved;
    // A link is taken for the file it leads to, as the Mac reads it.
    for (fs::recursive_directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
      // The name is rebuilt under the Mac root, so the later resolvedHostPath, adminFileOwner and
      // dictionaryFromFile calls all take the Mac path.
      const std::string file = root + "/" + fs::relative(it->path(), host).generic_string();
      const auto target = platform::resolvedHostPath(file);
      std::error_code kind;
      // Only entries that resolve to a regular file count; folders and links to anything else are
      // left out.
      if (target && fs::is_regular_file(*target, kind)) files.push_back(file);
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) console.print("no override files");
  for (const auto& file : files) {
    struct stat info {};
    const auto host = platform::resolvedHostPath(file);
    const bool known = host && ::stat(host->c_str(), &info) == 0;
    char mode[8];
    // The permission bits print as three octal digits, e.g. 644, and as 000 when stat fails.
    std::snprintf(mode, sizeof mode, "%03o", known ? info.st_mode & 0777 : 0);
    // The owner is "user" whenever adminFileOwner gives none.
    console.print("file " + file + " owner=" + platform::sim::adminFileOwner(file).value_or("user") + " mode=" + mode);
    std::vector<platform::LeftOutEntry> leftOut;
    auto dict = platform::dictionaryFromFile(file, &leftOut);
    if (!dict) {
      console.print("  not a property list");
      continue;
    }
    for (const auto& [key, value] : *dict) console.print("  " + key + " " + typeName(value) + " " + valueText(key, value));
    // Entries the reader skipped are listed after the keys, each with its place and reason.
    for (const auto& entry : leftOut) console.print("  left out " + entry.where + ": " + entry.why);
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
