#include "platform/core/detail/store_file.h"

#include "platform/core/log_sink.h"

namespace platform::core_detail {

plistio::FoundFile StoreFile::read(StoreRead when, const std::string& changes) const {
  using plistio::FoundFile;
  using plistio::ReadFailure;
  const auto reached = reach(FinalLink::follow, MakeFolders::no);
  // A save of an earlier run that ended half way left its file beside this one.
  if (reached) plistio::removeStaleTemporaries(reached->place);
  auto load = plistio::loadReached(reached, limits, plistio::Keep::unread);
  FoundFile found;
  found.stamp = load.file;
  found.placed = load.opened;
  const std::string subject = words.subject();
  if (load.read) {
    found.kind = FoundFile::Kind::read;
    found.dictionary = std::move(load.read->dictionary);
    found.kept = std::move(load.read->kept);
    found.leftOut = std::move(load.read->leftOut);
    if (when == StoreRead::save)
      logInfo(subject + " is not the file " + words.reader + " last read or wrote; it was read, and " + changes +
              " go on top of what it holds");
    return found;
  }
  const auto& [failure, error] = load.read.error();
  switch (failure) {
    case ReadFailure::missing:
      // What the name holds stays stamped: a link there to a file not there yet is the file to write.
      if (when == StoreRead::save)
        logInfo(subject + " is gone since " + words.reader + " last read or wrote it; " + changes +
                " are saved without it");
      return found;
    case ReadFailure::notRegularFile:
    case ReadFailure::unreadable:
      break;
    case ReadFailure::corrupt:
    case ReadFailure::lockFile:
      if (!reached) break;
      // The very file read is moved aside: its own name, a link there itself.
      const auto aside = plistio::setAside(*reached, load, ".corrupt");
      const std::string shown = (words.asideFolder / aside.aside).string();
      if (aside.moved) {
        logInfo(subject + " could not be read (" + error + "); it was moved to " + shown +
                words.asideTail(when, changes));
        found.why = words.keptNoun + " could not be read (" + error + ")";
        found.stamp.reset();
        found.placed.reset();
        return found;
      }
      logInfo(subject + " could not be read (" + error + ") and could not be moved to " + shown + " (" +
              aside.error + "); it was left as it is" + words.keptTail(when));
      found.kind = FoundFile::Kind::kept;
      found.why = words.keptNoun + " could not be read (" + error + ") nor moved aside (" + aside.error + ")";
      return found;
  }
  // Nothing says the file is bad: it is left as it is, and nothing is saved over it.
  logInfo(subject + " could not be opened (" + error + "); it was left as it is" + words.keptTail(when));
  found.kind = FoundFile::Kind::kept;
  found.why = words.keptNoun + " could not be opened (" + error + ")";
  return found;
}

void StoreFile::save(MakeFolders make, const SaveSteps& steps) const {
  for (int found = 0;; ++found) {
    const auto reached = reach(FinalLink::follow, make);
    const plistio::FileSeen seen = steps.seen();
    if ((!reached || seen.isAt(*reached)) && steps.write(reached, seen) == Wrote::settled) return;
    if (found == kFilesFoundPerSave) {
      steps.gaveUp(words.path + " was another file each of the " + std::to_string(found) + " times it was read");
      return;
    }
    if (!steps.takeFound()) return;
  }
}

}  // namespace platform::core_detail
