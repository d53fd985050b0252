// Internal to the settings store: the save that leaves values out. A file
// is only ever replaced by one the store reads back whole; what keeps a new
// file from that is a value changed since the last good write, and it is
// left out of the save, the file keeping for its key what it held.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/core/detail/plist_io.h"
#include "platform/core/detail/store_file.h"

namespace platform::defaults_detail {

// What a save did.
struct SaveOutcome {
  enum class Result {
    written,     // the file holds every value but those in `leftOut`
    notWritten,  // the file could not be written (`error` says why): tried again later
    refused,     // the file written would not read back for no changed value's sake: kept as it was
    another,     // the file in place was not the one the store last read or wrote: left as it is
  } result = Result::notWritten;
  // What the file holds now (written).
  std::shared_ptr<const Dictionary> written;
  // The values left out, by key, as they are in memory.
  std::shared_ptr<Dictionary> leftOut = std::make_shared<Dictionary>();
  // The entries the file holds unread now (written).
  std::shared_ptr<const core_detail::plistio::KeptEntries> keptWritten;
  // The file written, as its name holds it now (written; none: the file was removed).
  std::optional<core_detail::FileStamp> stamp;
  // Which file the store saw at its name once it wrote (or removed) it.
  core_detail::plistio::FileSeen seen;
  // The keys of the entries kept unread that were left out, not reading
  // back (written).
  std::vector<std::string> keptLeftOut;
  // Why the values not left out before were left out this time and what the
  // file keeps for them, one line each.
  std::vector<std::string> newlyLeftOut;
  std::string error;
};

// What the file holds that the store did not read: its entries, and this
// run's changes since it was last read or written (an entry of a key
// changed is not written back, a first value's key included).
struct KeptOnDisk {
  std::shared_ptr<const core_detail::plistio::KeptEntries> entries;
  std::shared_ptr<const core_detail::KeyChanges> changes;
};

// What a save of a domain writes, and what it knows of the file.
struct DomainWrite {
  const core_detail::Place& place;  // where the file goes
  const std::string& shownPath;     // the file as it is named in what is said of it
  std::shared_ptr<const Dictionary> values;       // the domain's values
  std::shared_ptr<const Dictionary> lastWritten;  // what the file holds (none before the first save)
  std::shared_ptr<const Dictionary> leftBefore;   // what the last save left out, as it was then
  KeptOnDisk kept;
  core_detail::plistio::ReadLimits limits;  // the bounds of the store's reader
  // The file the new one is exchanged in for (by default, whatever is there).
  core_detail::plistio::FileSeen seen = core_detail::plistio::FileSeen::anyFile();
};

// Writes `write.values` as the file at `write.place`, never replacing it with one the
// store would not read back: the new file goes beside the old one and
// replaces it only when it is within the reader's bounds and reads back,
// through the same reader, as what was meant. What is left out is only ever
// a value changed since the last good write (`lastWritten`, what the file
// holds): one that takes the file beyond a bound (those that take it
// furthest first) or does not read back; the file keeps for its key what it
// held, and every value it holds is written back as it is. When the file is
// beyond a bound with every changed value left out, nothing is written. A
// value of `leftBefore` that is still the same is left out at once. An
// earlier value kept for a key left out that does not read back itself is
// dropped as well, and so is a value not changed that does not read back.
// The entries of `kept` go in after the values as the file holds them
// (those of a key the app wrote or removed, only while a value of that key
// is left out), and may read back either kept again or whole; one that does
// not is left out. The new file is exchanged in only for the file `seen` names.
SaveOutcome writeLeavingOut(const DomainWrite& write);

}  // namespace platform::defaults_detail
