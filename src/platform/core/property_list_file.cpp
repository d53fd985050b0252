#include "platform/core/property_list_file.h"

#include "platform/core/data_file.h"
#include "platform/core/paths.h"
#include "platform/core/detail/plist_io.h"

namespace platform {

bool writeDictionaryToFile(const Dictionary& dictionary, const std::string& macPath, WriteMode mode) {
  const std::string xml = plistio::toXML(dictionary);
  return writeDataToFile(Data(xml.begin(), xml.end()), macPath, mode);
}

std::optional<Dictionary> dictionaryFromFile(const std::string& macPath, std::vector<LeftOutEntry>* leftOut) {
  // The settings store's reader, with its bounds: a file too large gives
  // nothing, as any unreadable file does; a value beyond them is left out.
  const auto path = resolvedHostPath(macPath);
  if (!path) return std::nullopt;
  std::string error;
  plistio::ReadFailure failure = plistio::ReadFailure::none;
  return plistio::readDictionary(path->string(), error, failure, {}, leftOut);
}

std::optional<Dictionary> dictionaryFromHomeFile(const std::string& relativePath, PropertyListFailure& failure,
                                                 std::string& error) {
  const auto path = resolvedHomePath(relativePath, FinalLink::follow, error);
  if (!path) {
    failure = PropertyListFailure::unreadable;
    return std::nullopt;
  }
  plistio::ReadFailure why = plistio::ReadFailure::none;
  auto dictionary = plistio::readDictionary(path->string(), error, why);
  switch (why) {
    case plistio::ReadFailure::none: failure = PropertyListFailure::none; break;
    case plistio::ReadFailure::missing: failure = PropertyListFailure::missing; break;
    case plistio::ReadFailure::notRegularFile:
    case plistio::ReadFailure::lockFile:
    case plistio::ReadFailure::unreadable: failure = PropertyListFailure::unreadable; break;
    case plistio::ReadFailure::corrupt: failure = PropertyListFailure::corrupt; break;
  }
  return dictionary;
}

}  // namespace platform
