#include "platform/system/detail/file_owners.h"

#include <map>
#include <optional>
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
  // Mac path -> "user:group". An entry whose owner is not text is no owner
  // (its file reads as the user's) but stays in the table as the file held it,
  // and is written back with the others, until its file is given an owner,
  // moved or removed.
  Dictionary owners;
  // The table's file: what it holds as last read or written (the entries the
  // reader left out too: a UID, a null, an integer beyond 64 bits, a list
  // nested too deep, a key that is not text or repeats one, no owner either
  // and written back the same way), the paths this run changed since, and
  // its standing (a file that could not be opened is left as it is and
  // never saved over: the owners given in this run last until it ends).
  core_detail::StoreFile file;
  Table() {
    // A fresh Mac reads the table of its own root when it is first asked.
    core_detail::registerResetHook("system.fileOwners", [this] {
      std::lock_guard lock(mutex);
      loaded = false;
      owners.clear();
      file.reset();
    });
  }
};

Table& table() {
  static Table t;
  return t;
}

const std::string kTable = std::string("File owners table ") + kTableFile;

using Found = core_detail::plistio::FoundFile;

// The table's file: how it is reached (from the root the home holds, or
// from `root`, a root held through several steps), read and named.
core_detail::StoreSite tableSite(const core_detail::Folder* root) {
  using core_detail::StoreRead;
  return {.reach = [root](FinalLink last, core_detail::MakeFolders make) {
            return root ? core_detail::reachInRoot(*root, kTableFile, last, make)
                        : core_detail::reachInRoot(kTableFile, last, make);
          },
          .limits = {},
          .words = {.noun = "File owners table",
                    .path = kTableFile,
                    .reader = "this run",
                    .keptNoun = "the file owners table " + std::string(kTableFile),
                    .asideFolder = "/",
                    .keptTail =
                        [](StoreRead when) {
                          return std::string(when == StoreRead::load ? ", every file reads as the user's," : ",") +
                                 " and the owners given in this run last until it ends";
                        },
                    .asideTail =
                        [](StoreRead when) {
                          return std::string(when == StoreRead::load ? ", every file it named reads as the user's, and "
                                                                       "the table starts empty"
                                                                     : ", and the table saves every owner it holds "
                                                                       "without it");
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

// The table as a store of the home: its content is the owners by path. Its
// lock is held by whoever reads or changes it, through the whole load or save.
class TableStore final : public core_detail::KeyedStore {
 public:
  explicit TableStore(Table& t) : t_(t) {}
  std::unique_lock<std::mutex> lock() override { return {}; }
  core_detail::StoreFile& file() override { return t_.file; }
  // A bad entry costs only itself: the others are owners as usual, and one
  // the reader left out anywhere inside it is not read at all.
  Dictionary keyedOf(Found& found, core_detail::StoreRead) override {
    logEntries(found.dictionary, found.leftOut);
    return std::move(found.dictionary);
  }
  const Value* current(const std::string& path) override {
    const auto it = t_.owners.find(path);
    return it == t_.owners.end() ? nullptr : &it->second;
  }
  void take(std::shared_ptr<const Dictionary> owners) override { t_.owners = *owners; }
  // An empty table is no file (the file a link at its name leads to is removed, the link stays).
  bool removesWhenEmpty() const override { return true; }

 private:
  Table& t_;
};

// Reads the table once per machine (its lock held), from `root` when given.
void load(Table& t, const core_detail::Folder* root = nullptr) {
  if (t.loaded) return;
  t.loaded = true;
  TableStore store(t);
  core_detail::StoreFile::load(tableSite(root), store);
}

// This run's changes of the table's entries that one command makes, noted
// in the table's file at once: a folder moved with many owned files under it
// costs one note, not one a path.
class Changes {
 public:
  // The entry of `path` changes.
  void add(const std::string& path) { core_detail::noteChange(changes_, path, {at_, core_detail::Stored::change}); }
  bool any() const { return !changes_.empty(); }
  const core_detail::KeyChanges& noted() const { return changes_; }

 private:
  double at_ = core_detail::changeTime();
  core_detail::KeyChanges changes_;
};

// The entries kept unread of the paths `gone` names go: their files were
// given an owner, moved or removed.
template <typename Matches>
void forgetKept(const Table& t, Changes& changes, Matches gone) {
  for (const core_detail::plistio::KeptEntry& entry : *t.file.unread())
    if (entry.key && gone(*entry.key) && !t.file.changed(*entry.key)) changes.add(*entry.key);
}

// Writes the table behind a change (its lock held), over only the file it
// last read or wrote, reached from `root` when given: another found there is
// read and merged with this run's changes. One that cannot be written stays
// owed, and is tried again.
void save(Table& t, const core_detail::Folder* root = nullptr) {
  if (t.file.isKept()) return;
  TableStore store(t);
  const bool empty = t.owners.empty() && core_detail::keptWrittenBack(*t.file.unread(), [&t](const std::string& key) {
                                            return t.file.changed(key);
                                          }).empty();
  core_detail::StoreFile::save(tableSite(root), empty ? core_detail::MakeFolders::no : core_detail::MakeFolders::yes,
                               store);
}

// Whether `path` is `folder` or lies under it.
bool isAtOrUnder(const std::string& path, const std::string& folder) {
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            (folder == "/" || path[folder.size()] == '/'));
}

// Makes `change` of the table of `root` (of the root the home holds when
// none is given), read from there first, under the table's lock; the changes
// it notes are noted in the table's file at once, and the table is saved
// there when there are any.
template <typename Change>
void changeTable(const core_detail::Folder* root, Change change) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  load(t, root);
  Changes changes;
  change(t, changes);
  if (!changes.any()) return;
  t.file.note(changes.noted());
  save(t, root);
}

// Gives the file at `path` to `owner` in the table of `root` (see changeTable).
void giveOwner(const core_detail::Folder* root, const std::string& path, const std::string& owner) {
  changeTable(root, [&](Table& t, Changes& changes) {
    t.owners[path] = Value(owner);
    changes.add(path);
  });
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

void setOwner(const core_detail::Folder& root, const std::string& path, const std::string& owner) {
  giveOwner(&root, path, owner);
}

void setOwner(const std::string& path, const std::string& owner) { giveOwner(nullptr, path, owner); }

void removed(const core_detail::Folder& root, const std::string& path, const core_detail::FileIdentity& file) {
  // The path names another file now than the one removed (a folder on its
  // way exchanged meanwhile): that file keeps its owner.
  if (const auto reached = core_detail::reachInRoot(root, path, FinalLink::keep, core_detail::MakeFolders::no))
    if (const auto there = core_detail::stampAt(reached->own.folder, reached->own.name); there && there->file != file)
      return;
  changeTable(&root, [&](Table& t, Changes& changes) {
    forgetKept(t, changes, [&](const std::string& key) { return key == path; });
    if (t.owners.erase(path) != 0) changes.add(path);
  });
}

void moved(const core_detail::Folder& root, const std::string& source, const std::string& target) {
  if (source == target) return;
  changeTable(&root, [&](Table& t, Changes& changes) {
    // What was at the target is replaced; what was at the source is there now.
    // An entry kept unread names no owner to carry: it goes from both, as it
    // goes with a file removed, and the file reads as the user's, as it did.
    std::erase_if(t.owners, [&](const auto& entry) {
      if (!isAtOrUnder(entry.first, target)) return false;
      changes.add(entry.first);
      return true;
    });
    forgetKept(t, changes,
               [&](const std::string& key) { return isAtOrUnder(key, target) || isAtOrUnder(key, source); });
    Dictionary carried;
    for (auto it = t.owners.begin(); it != t.owners.end();) {
      if (!isAtOrUnder(it->first, source)) {
        ++it;
        continue;
      }
      const std::string to = target + it->first.substr(source.size());
      changes.add(it->first);
      changes.add(to);
      carried[to] = std::move(it->second);
      it = t.owners.erase(it);
    }
    t.owners.merge(carried);
  });
}

void saveUnsaved() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // A file set aside is looked at again, and written from once it reads.
  if (t.file.owesWrite() || t.file.watchesAside()) save(t);
}

}  // namespace platform::system_detail::file_owners
