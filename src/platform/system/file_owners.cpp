#include "platform/system/detail/file_owners.h"

#include <map>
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
  Table() {
    // A fresh Mac reads the table of its own root when it is first asked.
    core_detail::registerResetHook("system.fileOwners", [this] {
      std::lock_guard lock(mutex);
      loaded = fileKept = unsaved = false;
      owners.clear();
      kept.clear();
    });
  }
};

Table& table() {
  static Table t;
  return t;
}

void keepFile(Table& t, const std::string& why) {
  t.fileKept = true;
  t.owners.clear();
  t.kept.clear();
  logInfo(std::string("File owners table ") + kTableFile + " could not be read (" + why +
          "); it was left as it is, every file reads as the user's, and owners given in this run last until it ends");
}

// Reads the table once per machine (its lock held). One that is not a
// property list is moved aside, as a corrupt settings file is, and the
// table starts empty; one that cannot be opened is left as it is.
void load(Table& t) {
  if (t.loaded) return;
  t.loaded = true;
  const auto reached = core_detail::reachInRoot(kTableFile, FinalLink::follow, core_detail::MakeFolders::no);
  if (!reached) return keepFile(t, reached.error().why());
  auto loaded = core_detail::plistio::loadFile(*reached, {}, core_detail::plistio::Keep::unread);
  auto& read = loaded.read;
  if (!read) {
    const auto& [failure, why] = read.error();
    if (failure == core_detail::plistio::ReadFailure::missing) return;
    if (failure != core_detail::plistio::ReadFailure::corrupt) return keepFile(t, why);
    const auto aside = core_detail::plistio::setAside(*reached, loaded, ".corrupt");
    if (!aside.moved) return keepFile(t, why + "; it could not be moved to /" + aside.aside + " (" + aside.error + ")");
    logInfo(std::string("File owners table ") + kTableFile + " could not be read (" + why + "); it was moved to /" +
            aside.aside + ", every file it named reads as the user's, and the table starts empty");
    return;
  }
  auto& [dict, leftOut, kept] = *read;
  // A bad entry costs only itself: the others are owners as usual. One the
  // reader left out anywhere inside it is not read at all.
  core_detail::plistio::removePartlyRead(dict, kept);
  for (auto& [path, owner] : dict)
    if (!owner.isString())
      logInfo(std::string("File owners table ") + kTableFile + ": the owner of " +
              core_detail::plistio::quoteForLog(path) + " is " + core_detail::plistio::valueForLog(owner) +
              ", not text; its file reads as the user's, and the entry is kept as it is");
  t.owners = std::move(dict);
  t.kept = std::move(kept);
  if (leftOut.empty()) return;
  std::string named;
  for (const auto& entry : leftOut) named += (named.empty() ? "" : ", ") + entry.where + " (" + entry.why + ")";
  logInfo(std::string("File owners table ") + kTableFile + " holds " + std::to_string(leftOut.size()) +
          (leftOut.size() == 1 ? " entry" : " entries") + " the reader cannot take: " + named +
          "; their files read as the user's, and the table keeps those entries as it holds them");
}

// Forgets the entries kept unread whose paths `gone` matches: their files
// were given an owner, moved or removed.
template <typename Matches>
void forgetKept(Table& t, Matches gone) {
  std::erase_if(t.kept,
                [&gone](const core_detail::plistio::KeptEntry& entry) { return entry.key && gone(*entry.key); });
}

// Writes the table behind a change (its lock held); an empty table is no
// file. One that cannot be written stays unsaved, and is tried again.
void save(Table& t) {
  if (t.fileKept) return;
  t.unsaved = true;
  const bool empty = t.owners.empty() && t.kept.empty();
  const auto reached = core_detail::reachInRoot(kTableFile, FinalLink::keep,
                                           empty ? core_detail::MakeFolders::no : core_detail::MakeFolders::yes);
  auto written = !reached ? failure(reached.error().why())
                 : empty  ? core_detail::removeFile(reached->own.folder, reached->own.name)
                          : core_detail::plistio::writeDictionary(reached->own, t.owners, t.kept);
  if (!written) {
    logInfo(std::string("File owners table ") + kTableFile + " could not be written (" + written.error() +
            "); it is tried again with the next change and at the end of the run");
    return;
  }
  t.unsaved = false;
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
  save(t);
}

void removed(const std::string& path) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  load(t);
  const std::size_t keptBefore = t.kept.size();
  forgetKept(t, [&](const std::string& key) { return key == path; });
  if (t.owners.erase(path) > 0 || t.kept.size() != keptBefore) save(t);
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
  std::erase_if(t.owners, [&](const auto& entry) { return isAtOrUnder(entry.first, target); });
  forgetKept(t, [&](const std::string& key) { return isAtOrUnder(key, target) || isAtOrUnder(key, source); });
  bool changed = t.owners.size() != before || t.kept.size() != keptBefore;
  Dictionary carried;
  for (auto it = t.owners.begin(); it != t.owners.end();) {
    if (!isAtOrUnder(it->first, source)) {
      ++it;
      continue;
    }
    carried[target + it->first.substr(source.size())] = std::move(it->second);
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
