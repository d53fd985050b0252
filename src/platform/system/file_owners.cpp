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
#include "platform/core/detail/store_file.h"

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
  // The paths whose entries this run gave, moved or removed since it last
  // read or wrote the table: what a save puts on top of a file it found in
  // place of that one.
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

// The table's file: how it is reached, read and named.
core_detail::StoreFile tableFile() {
  using core_detail::StoreRead;
  return {[](FinalLink last, core_detail::MakeFolders make) { return core_detail::reachInRoot(kTableFile, last, make); },
          {},
          {"File owners table", kTableFile, "this run", "the file owners table " + std::string(kTableFile), "/",
           [](StoreRead when) {
             return when == StoreRead::load
                        ? ", every file reads as the user's, and owners given in this run last until it ends"
                        : ", and the owners given in this run last until it ends";
           },
           [](StoreRead when, const std::string& changes) {
             return ", every file it named reads as the user's, and the table " +
                    (when == StoreRead::load ? std::string("starts empty") : "keeps " + changes + " alone");
           }}};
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

// Reads the table's file (see core_detail::StoreFile), at the load or
// before a save (`changes` names this run's then). A bad entry costs only
// itself: the others are owners as usual, and one the reader left out
// anywhere inside it is not read at all.
Found readTable(core_detail::StoreRead when, const std::string& changes = {}) {
  Found found = tableFile().read(when, changes);
  if (found.kind != Found::Kind::read) return found;
  core_detail::plistio::removePartlyRead(found.dictionary, found.kept);
  logEntries(found.dictionary, found.leftOut);
  return found;
}

// Reads the table once per machine (its lock held).
void load(Table& t) {
  if (t.loaded) return;
  t.loaded = true;
  Found found = readTable(core_detail::StoreRead::load);
  t.seen = found.seen();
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
  Found found = readTable(core_detail::StoreRead::save, ownChanges(t));
  t.seen = found.seen();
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

// Writes the table where a save's walk leads, exchanged in only for the
// file `seen` names; an empty table is no file. What is there now (none:
// another file was found there, nothing written), or why it could not be
// written.
Result<std::optional<core_detail::plistio::FileSeen>> write(const Table& t, const core_detail::Reached& reached,
                                                             const core_detail::plistio::FileSeen& seen) {
  if (!t.owners.empty() || !t.kept.empty()) {
    auto written = core_detail::plistio::writeStoreFile(reached.place, t.owners, t.kept, seen);
    if (!written) return failure(std::move(written).error());
    if (!*written) return std::optional<core_detail::plistio::FileSeen>();
    return std::optional(core_detail::plistio::FileSeen::written(reached, **written));
  }
  if (auto removed = core_detail::removeFile(reached.own.folder, reached.own.name); !removed)
    return failure(std::move(removed).error());
  return std::optional(core_detail::plistio::FileSeen{});
}

// Writes the table behind a change (its lock held), over only the file it
// last read or wrote: another found there is read first, and this run's
// changes go on top of it. One that cannot be written stays unsaved, and is
// tried again.
void save(Table& t) {
  if (t.fileKept) return;
  t.unsaved = true;
  auto failed = [](const std::string& why) {
    logInfo(kTable + " could not be written (" + why +
            "); it is tried again with the next change and at the end of the run");
  };
  core_detail::StoreFile::SaveSteps steps;
  steps.seen = [&t] { return t.seen; };
  steps.write = [&t, &failed](const Result<core_detail::Reached, PathLinks>& reached,
                              const core_detail::plistio::FileSeen& seen) {
    Result<std::optional<core_detail::plistio::FileSeen>> written = failure(std::string());
    if (reached)
      written = write(t, *reached, seen);
    else
      written = failure(reached.error().why());
    if (!written) {
      failed(written.error());
    } else if (!*written) {
      return core_detail::StoreFile::Wrote::another;
    } else {
      // The file holds this run's changes now.
      t.seen = **written;
      t.unsaved = false;
      t.ownChanges.clear();
    }
    return core_detail::StoreFile::Wrote::settled;
  };
  steps.takeFound = [&t] { return takeFound(t); };
  steps.gaveUp = failed;
  const bool empty = t.owners.empty() && t.kept.empty();
  tableFile().save(empty ? core_detail::MakeFolders::no : core_detail::MakeFolders::yes, steps);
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

void removed(const std::string& path, const core_detail::FileIdentity& file) {
  // The path names another file now than the one removed (a folder on its
  // way exchanged meanwhile): that file keeps its owner.
  if (const auto reached = core_detail::reachInRoot(path, FinalLink::keep, core_detail::MakeFolders::no))
    if (const auto there = core_detail::stampAt(reached->own.folder, reached->own.name); there && there->file != file)
      return;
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
