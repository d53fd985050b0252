#include "platform/system/detail/file_owners.h"

#include <map>
#include <optional>
#include <set>
#include <mutex>
#include <vector>

#include "platform/core/detail/held_folder.h"
#include "platform/core/detail/home_folder.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/core/log_sink.h"
#include "platform/core/paths.h"
#include "platform/core/detail/plist_io.h"

namespace platform::system_detail::file_owners {
namespace {

// The table's place: the top of the simulated root, beside what a volume
// keeps of itself.
constexpr char kTableFile[] = "/.owners.plist";

struct Table {
  std::mutex mutex;
  bool loaded = false;
  // The file could not be opened: it is left as it is and never saved over,
  // and the owners given in this run last until it ends.
  bool fileKept = false;
  // A change not written yet (its write failed): tried again with the next
  // change and at the end of the run.
  bool unsaved = false;
  // Mac path -> "user:group". An entry whose owner is not text is no owner
  // (its file reads as the user's) but stays in the table as the file held it,
  // and is written back with the others, until its file is given an owner,
  // moved or removed.
  std::map<std::string, Value> owners;
  // The entries the reader left out (a UID, a null, an integer beyond 64
  // bits, a list nested too deep, a key that is not text or repeats one), as
  // the file holds them: no owner either, and written back the same way.
  core_detail::plistio::KeptEntries kept;
  // The file the table last read or wrote: a save writes over that one only.
  core_detail::plistio::FileSeen seen;
  // The paths whose entries this run gave, moved or removed: what a save
  // puts on top of a file it found in place of that one.
  std::set<std::string> ownChanges;
  Table() {
    // A fresh Mac reads the table of its own root when it is first asked.
    core_detail::registerResetHook("system.fileOwners", [this] {
      std::lock_guard lock(mutex);
      loaded = fileKept = unsaved = false;
      owners.clear();
      kept.clear();
      seen = {};
      ownChanges.clear();
    });
  }
};

Table& table() {
  static Table t;
  return t;
}

const std::string kTable = std::string("File owners table ") + kTableFile;

using Found = core_detail::plistio::FoundFile;

// When the table is read: first, or before a save that found another file
// than the one the table last read or wrote (`changes` names this run's).
struct ReadFor {
  bool atLoad = true;
  std::string changes;
};

Found keptAsItIs(const std::string& why, const ReadFor& readFor) {
  logInfo(kTable + " could not be read (" + why + "); it was left as it is, " +
          (readFor.atLoad ? "every file reads as the user's, and owners given in this run last until it ends"
                          : "and the owners given in this run last until it ends"));
  return {Found::Kind::kept, {}, {}, {}, std::nullopt, {}};
}

// Logs what the reader could not make of a table read.
void logEntries(const Dictionary& dict, const std::vector<core_detail::plistio::LeftOut>& leftOut) {
  for (auto& [path, owner] : dict)
    if (!owner.isString())
      logInfo(kTable + ": the owner of " + core_detail::plistio::quoteForLog(path) + " is " +
              core_detail::plistio::valueForLog(owner) +
              ", not text; its file reads as the user's, and the entry is kept as it is");
  if (leftOut.empty()) return;
  std::string named;
  for (const auto& entry : leftOut) named += (named.empty() ? "" : ", ") + entry.where + " (" + entry.why + ")";
  logInfo(kTable + " holds " + std::to_string(leftOut.size()) + (leftOut.size() == 1 ? " entry" : " entries") +
          " the reader cannot take: " + named +
          "; their files read as the user's, and the table keeps those entries as it holds them");
}

// Reads the table's file. One that is not a property list is moved aside,
// as a corrupt settings file is, and gives no entries; one that cannot be
// opened is left as it is. A bad entry costs only itself: the others are
// owners as usual, and one the reader left out anywhere inside it is not
// read at all.
Found readTable(const ReadFor& readFor) {
  const auto reached = core_detail::reachInRoot(kTableFile, FinalLink::follow, core_detail::MakeFolders::no);
  auto loaded = core_detail::plistio::loadReached(reached, {}, core_detail::plistio::Keep::unread);
  auto& read = loaded.read;
  if (!read) {
    const auto& [failure, why] = read.error();
    if (failure == core_detail::plistio::ReadFailure::missing) {
      if (!readFor.atLoad)
        logInfo(kTable + " is gone since this run last read or wrote it; " + readFor.changes +
                " are saved without it");
      return {};
    }
    if (failure != core_detail::plistio::ReadFailure::corrupt) return keptAsItIs(why, readFor);
    const auto aside = core_detail::plistio::setAside(*reached, loaded, ".corrupt");
    if (!aside.moved)
      return keptAsItIs(why + "; it could not be moved to /" + aside.aside + " (" + aside.error + ")", readFor);
    logInfo(kTable + " could not be read (" + why + "); it was moved to /" + aside.aside +
            ", every file it named reads as the user's, and the table " +
            (readFor.atLoad ? "starts empty" : "keeps " + readFor.changes + " alone"));
    return {};
  }
  auto& [dict, leftOut, kept] = *read;
  core_detail::plistio::removePartlyRead(dict, kept);
  logEntries(dict, leftOut);
  if (!readFor.atLoad)
    logInfo(kTable + " is not the file this run last read or wrote; it was read, and " + readFor.changes +
            " go on top of what it holds");
  return {Found::Kind::read, std::move(dict), std::move(kept), {}, loaded.file, {}};
}

// Reads the table once per machine (its lock held).
void load(Table& t) {
  if (t.loaded) return;
  t.loaded = true;
  Found found = readTable({});
  t.seen = {found.stamp, false};
  t.fileKept = found.kind == Found::Kind::kept;
  t.owners = std::move(found.dictionary);
  t.kept = std::move(found.kept);
}

// This run's own changes for a log line.
std::string ownChanges(const Table& t) {
  return "this run's changes to " + core_detail::plistio::firstKeysNamed({t.ownChanges.begin(), t.ownChanges.end()});
}

// Takes the file a save found in place of the one the table last read or
// wrote, with this run's own changes on top of it (its lock held). False
// when the file is left as it is.
bool takeFound(Table& t) {
  Found found = readTable({false, ownChanges(t)});
  if (found.kind == Found::Kind::kept) {
    t.fileKept = true;
    return false;
  }
  for (const std::string& path : t.ownChanges) {
    std::erase_if(found.kept, [&path](const core_detail::plistio::KeptEntry& entry) { return entry.key == path; });
    if (const auto it = t.owners.find(path); it != t.owners.end())
      found.dictionary.insert_or_assign(path, it->second);
    else
      found.dictionary.erase(path);
  }
  t.owners = std::move(found.dictionary);
  t.kept = std::move(found.kept);
  t.seen = {found.stamp, false};
  return true;
}

// Forgets the entries kept unread whose paths `gone` matches: their files
// were given an owner, moved or removed.
template <typename Matches>
void forgetKept(Table& t, Matches gone) {
  std::erase_if(t.kept, [&t, &gone](const core_detail::plistio::KeptEntry& entry) {
    if (!entry.key || !gone(*entry.key)) return false;
    t.ownChanges.insert(*entry.key);
    return true;
  });
}

// How many files a save reads in place of the one the table last read or
// wrote before it leaves the write to the next change.
constexpr int kFilesFoundPerSave = 3;

// Writes the table at the place a save's walk reached; an empty table is no
// file. The stamp of what is there now, or why it could not be written.
Result<std::optional<core_detail::FileStamp>> write(const Table& t, const core_detail::Reached& reached) {
  if (!t.owners.empty() || !t.kept.empty()) {
    auto written = core_detail::plistio::writeDictionary(reached.own, t.owners, t.kept);
    if (!written) return failure(std::move(written).error());
    return std::optional(*written);
  }
  if (auto removed = core_detail::removeFile(reached.own.folder, reached.own.name); !removed)
    return failure(std::move(removed).error());
  return std::optional<core_detail::FileStamp>();
}

// Writes the table behind a change (its lock held), over only the file it
// last read or wrote: another found there is read first, and this run's
// changes go on top of it. One that cannot be written stays unsaved, and is
// tried again.
void save(Table& t) {
  if (t.fileKept) return;
  t.unsaved = true;
  for (int found = 0;; ++found) {
    const bool empty = t.owners.empty() && t.kept.empty();
    const auto reached = core_detail::reachInRoot(kTableFile, FinalLink::keep,
                                                  empty ? core_detail::MakeFolders::no : core_detail::MakeFolders::yes);
    Result<std::optional<core_detail::FileStamp>> written = failure(
        "it was another file each of the " + std::to_string(found) + " times it was read");
    if (!reached) {
      written = failure(reached.error().why());
    } else if (t.seen.isAt(reached->own)) {
      written = write(t, *reached);
    } else if (found < kFilesFoundPerSave) {
      if (!takeFound(t)) return;
      continue;
    }
    if (!written) {
      logInfo(kTable + " could not be written (" + written.error() +
              "); it is tried again with the next change and at the end of the run");
      return;
    }
    t.seen = {*written, false};
    t.unsaved = false;
    return;
  }
}

// Whether `path` is `folder` or lies under it.
bool isAtOrUnder(const std::string& path, const std::string& folder) {
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            (folder == "/" || path[folder.size()] == '/'));
}

}  // namespace

std::optional<std::string> ownerOf(const std::string& path) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  load(t);
  const auto it = t.owners.find(path);
  if (it == t.owners.end() || !it->second.isString()) return std::nullopt;
  return *it->second.asString();
}

void setOwner(const std::string& path, const std::string& owner) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  load(t);
  t.owners[path] = Value(owner);
  forgetKept(t, [&](const std::string& key) { return key == path; });
  t.ownChanges.insert(path);
  save(t);
}

void removed(const std::string& path) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  load(t);
  const std::size_t keptBefore = t.kept.size();
  forgetKept(t, [&](const std::string& key) { return key == path; });
  if (t.owners.erase(path) == 0 && t.kept.size() == keptBefore) return;
  t.ownChanges.insert(path);
  save(t);
}

void moved(const std::string& source, const std::string& target) {
  if (source == target) return;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  load(t);
  // What was at the target is replaced; what was at the source is there now.
  // An entry kept unread names no owner to carry: it goes from both, as it
  // goes with a file removed, and the file reads as the user's, as it did.
  const std::size_t before = t.owners.size(), keptBefore = t.kept.size();
  std::erase_if(t.owners, [&](const auto& entry) {
    if (!isAtOrUnder(entry.first, target)) return false;
    t.ownChanges.insert(entry.first);
    return true;
  });
  forgetKept(t, [&](const std::string& key) { return isAtOrUnder(key, target) || isAtOrUnder(key, source); });
  bool changed = t.owners.size() != before || t.kept.size() != keptBefore;
  Dictionary carried;
  for (auto it = t.owners.begin(); it != t.owners.end();) {
    if (!isAtOrUnder(it->first, source)) {
      ++it;
      continue;
    }
    const std::string to = target + it->first.substr(source.size());
    t.ownChanges.insert({it->first, to});
    carried[to] = std::move(it->second);
    it = t.owners.erase(it);
  }
  changed = changed || !carried.empty();
  t.owners.merge(carried);
  if (changed) save(t);
}

void saveUnsaved() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (t.unsaved) save(t);
}

}  // namespace platform::system_detail::file_owners
