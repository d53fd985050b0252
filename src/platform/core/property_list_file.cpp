#include "platform/core/property_list_file.h"

#include "platform/core/data_file.h"
#include "platform/defaults/detail/plist_io.h"

namespace platform {

bool writeDictionaryToFile(const Dictionary& dictionary, const std::string& macPath, WriteMode mode) {
  const std::string xml = plistio::toXML(dictionary);
  return writeDataToFile(Data(xml.begin(), xml.end()), macPath, mode);
}

std::optional<Dictionary> dictionaryFromFile(const std::string& macPath) {
  auto bytes = dataFromFile(macPath);
  if (!bytes) return std::nullopt;
  std::string error;
  return plistio::fromBytes(std::string(bytes->begin(), bytes->end()), error);
}

}  // namespace platform
