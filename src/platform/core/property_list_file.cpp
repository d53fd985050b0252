#include "platform/core/property_list_file.h"

#include <filesystem>
#include <fstream>

#include "platform/core/paths.h"
#include "platform/defaults/detail/plist_io.h"

namespace platform {

bool writeDictionaryToFile(const Dictionary& dictionary, const std::string& macPath, WriteMode mode) {
  const std::filesystem::path target = hostPath(macPath);
  const std::filesystem::path written =
      mode == WriteMode::atomically ? std::filesystem::path(target.string() + ".orvane-write") : target;
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << plistio::toXML(dictionary);
    if (!out.flush()) return false;
  }
  if (mode == WriteMode::atomically) {
    std::error_code ec;
    std::filesystem::rename(written, target, ec);
    if (ec) return false;
  }
  return true;
}

std::optional<Dictionary> dictionaryFromFile(const std::string& macPath) {
  // The settings store's reader, with its bounds: a file too large, or one
  // that expands beyond them, gives nothing, as any unreadable file does.
  std::string error;
  return plistio::readDictionary(hostPath(macPath).string(), error);
}

}  // namespace platform
