#include "platform/core/property_list_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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
  std::ifstream in(hostPath(macPath), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string error;
  return plistio::fromBytes(bytes.str(), error);
}

}  // namespace platform
