/*
 * Turns dictionaries into property-list files and back at paths of the simulated Mac. A write
 * serialises the dictionary to XML and hands the bytes to the data-file writer. A read first
 * reaches the path without making folders (under the root, or under the home for the home
 * variant), then hands the place it reached to the shared plist reader.
 */
#include "platform/core/property_list_file.h"

#include "platform/core/data_file.h"
#include "platform/core/paths.h"
#include "platform/core/detail/home_folder.h"
#include "platform/core/detail/plist_io.h"

namespace platform {

bool writeDictionaryToFile(const Dictionary& dictionary, const std::string& macPath, WriteMode mode) {
  const std::string xml = core_detail::plistio::toXML(dictionary);
  return writeDataToFile(Data(xml.begin(), xml.end()), macPath, mode);
}

std::optional<Dictionary> dictionaryFromFile(const std::string& macPath, std::vector<LeftOutEntry>* leftOut) {
  // The settings store's reader, with its bounds: a file too large gives
  // nothing, as any unreadable file does; a value beyond them is left out.
  const auto reached = core_detail::reachInRoot(macPath, FinalLink::follow, core_detail::MakeFolders::no);
  if (!reached) return std::nullopt;
  auto read = core_detail::plistio::readFile(reached->place);
  if (!read) return std::nullopt;
  // leftOut is filled only when the read succeeds; otherwise it keeps what the caller put there.
  if (leftOut) *leftOut = std::move(read->leftOut);
  return std::move(read->dictionary);
}

Result<Dictionary, PropertyListError> dictionaryFromHomeFile(const std::string& relativePath) {
  const auto reached =
      core_detail::reachInHome(relativePath, FinalLink::follow, core_detail::MakeFolders::no);
  // A path that cannot be reached, such as one whose link leaves the home, becomes an unreadable
  // failure carrying the reason the reach gave.
  auto read = reached ? core_detail::plistio::readFile(reached->place)
                      : failure(core_detail::plistio::ReadError{core_detail::plistio::ReadFailure::unreadable,
                                                                reached.error().why()});
  if (read) return std::move(read->dictionary);
  auto failureOf = [](core_detail::plistio::ReadFailure why) {
    switch (why) {
      case core_detail::plistio::ReadFailure::missing: return PropertyListFailure::missing;
      case core_detail::plistio::ReadFailure::notRegularFile:
      case core_detail::plistio::ReadFailure::lockFile:
      case core_detail::plistio::ReadFailure::unreadable: return PropertyListFailure::unreadable;
      // Breaking out here lets corrupt, and any failure the switch does not name, end as corrupt.
      case core_detail::plistio::ReadFailure::corrupt: break;
    }
    return PropertyListFailure::corrupt;
  };
  return failure(PropertyListError{failureOf(read.error().failure), read.error().why});
}

}  // namespace platform
