#include "platform/core/detail/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/core/clock.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/core/dispatch.h"
#include "platform/core/log_sink.h"

namespace platform::core_detail {
namespace {

// How many batches of written changes a store file keeps before it folds them into one.
constexpr std::size_t kWrittenBatches = 16;

// How much older than the wall clock a change is stamped, in nanoseconds (a test's setting).
std::atomic<std::int64_t>& changeAge() {
  static std::atomic<std::int64_t>* age = [] {
    auto* made = new std::atomic<std::int64_t>(0);
    registerResetHook("core.storeChangeAge", [made] { *made = 0; });
    return made;
  }();
  return *age;
}

double seconds(const struct timespec& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The wall clock now, to the nanosecond.
double wallClock() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return seconds(now);
}

// Whether a file that did not read (`load`) may still be being written by
// another program: it changed less than kChangingFileSeconds ago, and the
// read has not waited that long for it yet.
bool mayStillChange(const plistio::Load& load, double waited) {
  return waited < kChangingFileSeconds && load.changedAt && wallClock() - *load.changedAt < kChangingFileSeconds;
}

// The entries of `entries` of each key, in their order.
std::unordered_map<std::string, std::vector<const plistio::KeptEntry*>> byKey(const plistio::KeptEntries& entries) {
  std::unordered_map<std::string, std::vector<const plistio::KeptEntry*>> out;
  for (const plistio::KeptEntry& entry : entries)
    if (entry.key) out[*entry.key].push_back(&entry);
  return out;
}

// A file found that gave `reading`, as a store reads it: a value read in
// part is held by no key (its entry is kept unread whole).
plistio::FoundFile foundRead(plistio::Reading reading) {
  plistio::FoundFile found;
  found.kind = plistio::FoundFile::Kind::read;
  found.dictionary = std::move(reading.dictionary);
  found.kept = std::move(reading.kept);
  found.leftOut = std::move(reading.leftOut);
  plistio::removePartlyRead(found.dictionary, found.kept, &found.readInPart);
  return found;
}

}  // namespace

std::shared_ptr<AsideFile> AsideFile::hold(const Reached& reached, const plistio::Load& load,
                                           const std::string& aside, std::filesystem::path shown) {
  if (!load.opened) return nullptr;
  // A link at the name was moved aside itself: the file it leads to stays where it is.
  const bool link = load.file != load.opened;
  const Place& at = link ? reached.place : reached.own;
  const std::string& name = link ? reached.place.name : aside;
  if (!at.folder) return nullptr;
  Descriptor fd(::openat(at.folder.fd(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      FileStamp::of(info).file != load.opened->file)
    return nullptr;
  // Looked at again from what was read: a write since the read is seen.
  return std::make_shared<AsideFile>(std::move(fd), *load.opened, std::move(shown));
}

std::optional<plistio::FoundFile> AsideFile::lookAgain(const plistio::ReadLimits& limits) {
  std::lock_guard lock(mutex_);
  if (taken_) return std::nullopt;
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0) return std::nullopt;
  const FileStamp now = FileStamp::of(info);
  if (now == stamp_) return std::nullopt;
  stamp_ = now;
  auto read = plistio::readOpen(fd_.get(), info, limits, plistio::Keep::unread);
  if (!read) return std::nullopt;
  taken_ = true;
  plistio::FoundFile found = foundRead(std::move(*read));
  found.readAside = true;
  found.changedAt = seconds(info.st_ctim);
  return found;
}

bool AsideFile::taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

double changeTime() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return seconds(now) - static_cast<double>(changeAge().load(std::memory_order_relaxed)) / 1e9;
}

void setChangeAge(double seconds) { changeAge() = static_cast<std::int64_t>(seconds * 1e9); }

StoreFile::StoreFile()
    : onFile_(std::make_shared<const Dictionary>()),
      unread_(std::make_shared<const plistio::KeptEntries>()),
      changes_(std::make_shared<const KeyChanges>()) {}

void StoreFile::unreadIs(std::shared_ptr<const plistio::KeptEntries> unread) {
  unread_ = std::move(unread);
  unreadKeys_.clear();
  for (const plistio::KeptEntry& entry : *unread_)
    if (entry.key && !entry.readWhole) unreadKeys_.insert(*entry.key);
}

void noteChange(KeyChanges& changes, const std::string& key, const KeyChange& change) {
  const auto [it, added] = changes.emplace(key, change);
  if (!added) it->second.add(change);
}

void StoreFile::note(const std::string& key, KeyChange change) { note(KeyChanges{{key, change}}); }

void StoreFile::note(const KeyChanges& more) {
  if (more.empty()) return;
  auto changes = std::make_shared<KeyChanges>(*changes_);
  for (const auto& [key, change] : more) noteChange(*changes, key, change);
  changes_ = std::move(changes);
}

std::string StoreFile::changesNamed(const KeyChanges& more) const {
  std::set<std::string> own;
  for (const KeyChanges* changes : {changes_.get(), &more})
    for (const auto& [key, change] : *changes)
      if (change.kind == Stored::change) own.insert(key);
  if (own.empty()) return {};
  return "this run's changes to " + plistio::firstKeysNamed({own.begin(), own.end()});
}

std::string StoreWords::keysNamed(const std::vector<std::string>& keys) const {
  if (!keyNamed) return plistio::firstKeysNamed(keys);
  std::vector<std::string> named;
  named.reserve(keys.size());
  for (const std::string& key : keys) named.push_back(keyNamed(key));
  // A name may hold commas of its own.
  return plistio::firstNamed(named, "; ");
}

std::optional<double> StoreFile::lookDelay() {
  if (lookQueued_) return std::nullopt;
  lookQueued_ = true;
  if (!lastLook_) return 0.0;
  const double now = secondsSinceReferenceDate();
  return *lastLook_ + kChangeTimeMargin > now ? *lastLook_ + kChangeTimeMargin - now : 0.0;
}

void StoreFile::lookStarted() {
  lookQueued_ = false;
  lastLook_ = secondsSinceReferenceDate();
}

void StoreFile::reset() {
  onFile_ = std::make_shared<const Dictionary>();
  unreadIs(std::make_shared<const plistio::KeptEntries>());
  changes_ = std::make_shared<const KeyChanges>();
  written_.clear();
  aside_.clear();
  seen_ = {};
  kept_ = owed_ = false;
  why_.clear();
  // A look queued before is dropped with the machine, or finds nothing to look at.
  lookQueued_ = false;
  lastLook_.reset();
}

void StoreFile::takeOver() {
  // What the store holds changes, not whether it can save: why it cannot
  // stays until a write says otherwise.
  std::string why = std::move(why_);
  reset();
  why_ = std::move(why);
  seen_ = plistio::FileSeen::anyFile();
}

std::shared_ptr<const Dictionary> StoreFile::loaded(plistio::FoundFile found) {
  reset();
  seen_ = found.seen();
  kept_ = found.kind == plistio::FoundFile::Kind::kept;
  why_ = kept_ ? std::move(found.why) : std::string();
  if (found.aside) aside_.push_back(std::move(found.aside));
  if (found.kind != plistio::FoundFile::Kind::read) return onFile_;
  onFile_ = std::make_shared<const Dictionary>(std::move(found.dictionary));
  unreadIs(std::make_shared<const plistio::KeptEntries>(std::move(found.kept)));
  return onFile_;
}

std::optional<Dictionary> StoreFile::merge(plistio::FoundFile found,
                                           const std::function<const Value*(const std::string&)>& current,
                                           const StoreWords& words) {
  using Kind = plistio::FoundFile::Kind;
  // A file set aside earlier is not the one at the name: that one stays the one to write over.
  const bool aside = found.readAside;
  if (!aside) seen_ = found.seen();
  std::erase_if(aside_, [](const std::shared_ptr<AsideFile>& file) { return file->taken(); });
  if (found.kind == Kind::kept) {
    kept_ = true;
    why_ = std::move(found.why);
    return std::nullopt;
  }
  if (found.kind == Kind::setAside) {
    // What was there is set aside, and kept in sight: the run holds all it last read or wrote.
    if (found.aside) aside_.push_back(std::move(found.aside));
    found.dictionary = *onFile_;
    found.kept = *unread_;
    found.changedAt.reset();
  }
  // Whether the file found holds for `key` what the run last read or wrote of it.
  const bool anyKept = !unread_->empty() || !found.kept.empty();
  const auto keptBefore = anyKept ? byKey(*unread_) : decltype(byKey(*unread_)){};
  const auto keptNow = anyKept ? byKey(found.kept) : decltype(byKey(found.kept)){};
  auto sameOnFile = [&](const std::string& key, const Value* was, const Value* now) {
    if (!was != !now || (was && !plistio::readsBackAs(*now, *was))) return false;
    if (!anyKept) return true;
    const auto before = keptBefore.find(key), after = keptNow.find(key);
    const std::size_t count = before == keptBefore.end() ? 0 : before->second.size();
    if (count != (after == keptNow.end() ? 0 : after->second.size())) return false;
    for (std::size_t i = 0; i < count; ++i)
      if (!plistio::sameKept(*before->second[i], *after->second[i])) return false;
    return true;
  };
  Dictionary values = found.dictionary;
  auto stand = std::make_shared<KeyChanges>();
  std::vector<std::string> later;
  // Whether the run's change of `key` stands over what the file found holds
  // (`sameFile`: the file holds what the run last read or wrote of it).
  auto stands = [&](const std::string& key, const KeyChange& change, bool sameFile, const Value* now) {
    if (sameFile) return true;
    // Both changed the key.
    if (change.kind == Stored::first) return now == nullptr;  // a value the store can read stands over a first value
    if (found.changedAt && *found.changedAt >= change.at + kChangeTimeMargin) {
      later.push_back(key);
      return false;
    }
    return true;
  };
  auto standing = [&](const std::string& key, const KeyChange& change) {
    stand->emplace(key, change);
    if (const Value* mine = current(key))
      values.insert_or_assign(key, *mine);
    else
      values.erase(key);
  };
  auto onFileOf = [](const Dictionary& file, const std::string& key) -> const Value* {
    const auto it = file.find(key);
    return it == file.end() ? nullptr : &it->second;
  };
  KeyChanges written = writtenByKey();
  for (const auto& [key, change] : *changes_) {
    const Value* now = onFileOf(found.dictionary, key);
    if (stands(key, change, sameOnFile(key, onFileOf(*onFile_, key), now), now)) standing(key, change);
    written.erase(key);
  }
  // A change already written stands where the file found still holds what
  // was written; where it holds another value, as any change of the run's
  // (a file put back that is older than it keeps the run's value). A file
  // removed was removed after the store last saw it, so after every change
  // it wrote: those go with it.
  for (auto it = written.begin(); it != written.end();) {
    const auto& [key, change] = *it;
    const Value* now = onFileOf(found.dictionary, key);
    if (sameOnFile(key, onFileOf(*onFile_, key), now)) {
      ++it;
      continue;
    }
    if (found.kind != Kind::none && stands(key, change, false, now)) standing(key, change);
    it = written.erase(it);
  }
  written_.clear();
  if (!written.empty()) written_.push_back(std::make_shared<const KeyChanges>(std::move(written)));
  if (!later.empty())
    logInfo(words.subject() + " was put there after this run's " + (later.size() == 1 ? "change" : "changes") +
            " to " + words.keysNamed(later) + "; " +
            (later.size() == 1 ? "the value it holds there stands" : "the values it holds there stand"));
  onFile_ = std::make_shared<const Dictionary>(std::move(found.dictionary));
  unreadIs(std::make_shared<const plistio::KeptEntries>(std::move(found.kept)));
  changes_ = std::move(stand);
  kept_ = false;
  // The file at the name does not hold what was set aside: a write puts it there.
  if (aside) owed_ = true;
  return values;
}

Dictionary StoreFile::content(const std::function<const Value*(const std::string&)>& current) const {
  Dictionary out = *onFile_;
  for (const auto& [key, change] : *changes_) {
    if (const Value* value = current(key))
      out.insert_or_assign(key, *value);
    else
      out.erase(key);
  }
  return out;
}

void StoreFile::wrote(std::shared_ptr<const Dictionary> onFile, std::shared_ptr<const plistio::KeptEntries> unread,
                      plistio::FileSeen seen, std::shared_ptr<const KeyChanges> stillChanged) {
  onFile_ = std::move(onFile);
  unreadIs(std::move(unread));
  seen_ = std::move(seen);
  // Kept as the batch it is (a key still changed in it is a change first).
  if (!changes_->empty()) written_.push_back(changes_);
  if (written_.size() > kWrittenBatches) {
    auto byKey = std::make_shared<const KeyChanges>(writtenByKey());
    written_.assign(1, std::move(byKey));
  }
  changes_ = stillChanged ? std::move(stillChanged) : std::make_shared<const KeyChanges>();
  owed_ = false;
  why_.clear();
}

bool StoreFile::holdsAlready(const plistio::FileSeen& seen, const KeyChanges& writing,
                             const std::function<const Value*(const std::string&)>& current,
                             std::size_t keptBack) const {
  // A file written over whatever is there, or none there, is written.
  if (owed_ || seen.over != plistio::FileSeen::Over::fileSeen || !seen.placed || keptBack != unread_->size())
    return false;
  return std::all_of(writing.begin(), writing.end(), [&](const auto& entry) {
    const Value* now = current(entry.first);
    const auto held = onFile_->find(entry.first);
    return held == onFile_->end() ? now == nullptr : now != nullptr && *now == held->second;
  });
}

bool StoreFile::wroteChange(const std::string& key) const {
  return std::any_of(written_.begin(), written_.end(),
                     [&key](const std::shared_ptr<const KeyChanges>& batch) { return batch->contains(key); });
}

KeyChanges StoreFile::writtenByKey() const {
  if (written_.size() == 1) return *written_.front();
  KeyChanges out;
  for (const auto& batch : written_)
    for (const auto& [key, change] : *batch) out.insert_or_assign(key, change);
  return out;
}

void StoreFile::failed(const StoreWords& words, const std::string& why) {
  logInfo(words.subject() + " could not be written (" + why +
          "); it is tried again with the next change and at the end of the run");
  owed_ = true;
  why_ = words.keptNoun + " could not be written (" + why + ")";
}

plistio::FoundFile StoreFile::read(const StoreSite& site, StoreRead when, const std::string& changes) {
  using plistio::FoundFile;
  using plistio::ReadFailure;
  const StoreWords& words = site.words;
  const std::string subject = words.subject();
  int others = 0;  // files put at the name as one was set aside
  for (double waited = 0;;) {
    const auto reached = site.reach(FinalLink::follow, MakeFolders::no);
    // A save of an earlier run that ended half way left its file beside this one.
    if (reached) plistio::removeStaleTemporaries(reached->place);
    auto load = plistio::loadReached(reached, site.limits, plistio::Keep::unread);
    FoundFile found;
    found.stamp = load.file;
    found.placed = load.opened;
    found.changedAt = load.changedAt;
    if (load.read) {
      FoundFile read = foundRead(std::move(*load.read));
      read.stamp = found.stamp;
      read.placed = found.placed;
      read.changedAt = found.changedAt;
      found = std::move(read);
      if (when == StoreRead::save)
        logInfo(subject + " is not the file " + words.reader + " last read or wrote; it was read, and " +
                (changes.empty() ? "this run has no change of its own to merge with what it holds"
                                 : changes + " are merged with what it holds"));
      return found;
    }
    const auto& [failure, error] = load.read.error();
    switch (failure) {
      case ReadFailure::missing:
        // What the name holds stays stamped: a link there to a file not there yet is the file to write.
        if (when == StoreRead::save)
          logInfo(subject + " is gone since " + words.reader + " last read or wrote it; " +
                  (changes.empty() ? "this run has no change of its own to save without it"
                                   : changes + " are saved without it"));
        return found;
      case ReadFailure::notRegularFile:
      case ReadFailure::unreadable:
        break;
      case ReadFailure::corrupt:
      case ReadFailure::lockFile: {
        if (!reached) break;
        // Another program writing it in place (truncated, then written) is given the time to end.
        if (failure == ReadFailure::corrupt && mayStillChange(load, waited)) {
          sleepSeconds(kLookAgainSeconds);
          waited += kLookAgainSeconds;
          continue;
        }
        // The very file read is moved aside: its own name, a link there itself.
        const auto aside = plistio::setAside(*reached, load, ".corrupt");
        const std::string shown = (words.asideFolder / aside.aside).string();
        if (aside.moved) {
          logInfo(subject + " could not be read (" + error + "); it was moved to " + shown + words.asideTail(when));
          found.kind = FoundFile::Kind::setAside;
          found.why = words.keptNoun + " could not be read (" + error + ")";
          // Another program may still be writing it, only slowly: it is kept in sight (never the lock).
          if (failure == ReadFailure::corrupt) found.aside = AsideFile::hold(*reached, load, aside.aside, shown);
          found.stamp.reset();
          found.placed.reset();
          found.changedAt.reset();
          return found;
        }
        // Another file came in its place meanwhile: that one is read (a few
        // times at most: one put there each time is another program's doing).
        if (aside.another && ++others <= kFilesFoundPerSave) continue;
        logInfo(subject + " could not be read (" + error + ") and could not be moved to " + shown + " (" +
                aside.error + "); it was left as it is" + words.keptTail(when));
        found.kind = FoundFile::Kind::kept;
        found.why = words.keptNoun + " could not be read (" + error + ") nor moved aside (" + aside.error + ")";
        return found;
      }
    }
    // Nothing says the file is bad: it is left as it is, and nothing is saved over it.
    logInfo(subject + " could not be opened (" + error + "); it was left as it is" + words.keptTail(when));
    found.kind = FoundFile::Kind::kept;
    found.why = words.keptNoun + " could not be opened (" + error + ")";
    return found;
  }
}

Result<plistio::FoundFile, plistio::ReadError> StoreFile::readBack(const NewFile& file,
                                                                  const plistio::ReadLimits& limits) {
  auto reading = plistio::readBack(file, limits, plistio::Keep::unread);
  if (!reading) return failure(std::move(reading).error());
  return foundRead(std::move(*reading));
}

Dictionary KeyedStore::keyedOf(plistio::FoundFile& found, StoreRead) { return std::move(found.dictionary); }

Dictionary KeyedStore::fileOf(Dictionary keyed) { return keyed; }

bool KeyedStore::owes() {
  const KeyChanges& changes = *file().changes();
  return file().owesWrite() || std::any_of(changes.begin(), changes.end(), [](const auto& entry) {
           return entry.second.kind == Stored::change;
         });
}

bool KeyedStore::writesNow(const std::string&) { return true; }

bool KeyedStore::writes(const std::string& fileKey) { return file().changed(fileKey); }

std::string KeyedStore::changesNamed() { return file().changesNamed(); }

KeyedStore::Wrote KeyedStore::write(const StoreSite& site, const Result<Reached, PathLinks>& reached,
                                    const plistio::FileSeen& seen) {
  return StoreFile::write(site, *this, reached, seen);
}

StoreFile::Loaded StoreFile::load(const StoreSite& site, KeyedStore& store) {
  plistio::FoundFile found = read(site, StoreRead::load);
  Loaded out{found.kind, found.why};
  if (found.kind == plistio::FoundFile::Kind::read) found.dictionary = store.keyedOf(found, StoreRead::load);
  store.take(store.file().loaded(std::move(found)));
  return out;
}

bool StoreFile::take(const StoreSite& site, KeyedStore& store, plistio::FoundFile found) {
  store.noteChanges();
  {
    const auto lock = store.lock();
    if (store.stale()) return false;
    if (found.kind == plistio::FoundFile::Kind::read) found.dictionary = store.keyedOf(found, StoreRead::save);
    store.merging();
    auto merged = store.file().merge(
        std::move(found), [&store](const std::string& key) { return store.current(key); }, site.words);
    if (!merged) return false;
    store.take(std::make_shared<const Dictionary>(std::move(*merged)));
    // The store's content is new: the steps go on from it.
    store.began();
  }
  store.tookMerge();
  return true;
}

bool StoreFile::takeAside(const StoreSite& site, KeyedStore& store) {
  AsideFiles aside;
  {
    const auto lock = store.lock();
    aside = store.file().asideInSight();
  }
  for (const std::shared_ptr<AsideFile>& file : aside) {
    auto found = file->lookAgain(site.limits);
    if (!found) continue;
    logInfo(site.words.subject() + ", set aside as " + file->shown().string() +
            " when it did not read, reads now (another program was still writing it); it was read and merged "
            "with what " +
            site.words.reader + " holds");
    if (!take(site, store, std::move(*found))) return false;
  }
  return true;
}

KeyedStore::Wrote StoreFile::write(const StoreSite& site, KeyedStore& store, const Result<Reached, PathLinks>& reached,
                                   const plistio::FileSeen& seen) {
  using Wrote = KeyedStore::Wrote;
  auto failing = [&](const std::string& why) {
    const auto lock = store.lock();
    if (!store.stale()) store.file().failed(site.words, why);
    return Wrote::settled;
  };
  if (!reached) return failing(reached.error().why());
  auto keyed = std::make_shared<Dictionary>();
  auto kept = std::make_shared<plistio::KeptEntries>();
  auto still = std::make_shared<KeyChanges>();
  bool remove = false;
  {
    const auto lock = store.lock();
    if (store.stale()) return Wrote::settled;
    StoreFile& file = store.file();
    store.writing();
    *keyed = *file.onFile();
    for (const auto& [key, change] : *file.changes()) {
      if (!store.writesNow(key)) {
        still->emplace(key, change);
        continue;
      }
      if (const Value* value = store.current(key))
        keyed->insert_or_assign(key, *value);
      else
        keyed->erase(key);
    }
    *kept = keptWrittenBack(*file.unread(), [&store](const std::string& key) { return store.writes(key); });
    remove = store.removesWhenEmpty() && keyed->empty() && kept->empty();
    // The changes put back what the file holds (a change taken back): nothing is written.
    if (!remove && still->empty() &&
        file.holdsAlready(
            seen, *file.changes(),
            [&](const std::string& key) -> const Value* {
              const auto it = keyed->find(key);
              return it == keyed->end() ? nullptr : &it->second;
            },
            kept->size())) {
      file.wrote(file.onFile(), file.unread(), seen);
      return Wrote::settled;
    }
  }
  auto done = [&](plistio::FileSeen now) {
    const auto lock = store.lock();
    if (!store.stale()) store.file().wrote(std::move(keyed), std::move(kept), std::move(now), std::move(still));
    return Wrote::settled;
  };
  if (remove) {
    if (auto removed = removeFile(reached->place.folder, reached->place.name); !removed)
      return failing(removed.error());
    return done(plistio::FileSeen::removed(*reached));
  }
  Dictionary file = store.fileOf(*keyed);
  // An entry kept as the file holds it stands for what the store would write there.
  for (const plistio::KeptEntry& entry : *kept)
    if (entry.key) file.erase(*entry.key);
  const auto written = plistio::writeStoreFile(reached->place, file, *kept, seen);
  if (!written) return failing(written.error());
  if (!*written) return Wrote::another;
  return done(plistio::FileSeen::written(*reached, **written));
}

bool StoreFile::begin(const StoreSite& site, KeyedStore& store) {
  store.noteChanges();
  {
    const auto lock = store.lock();
    store.began();
  }
  return takeAside(site, store);
}

bool StoreFile::takeAnother(const StoreSite& site, KeyedStore& store) {
  std::string changes;
  {
    const auto lock = store.lock();
    if (store.stale()) return false;
    changes = store.changesNamed();
  }
  return take(site, store, read(site, StoreRead::save, changes));
}

plistio::FileSeen StoreFile::seenAgain(KeyedStore& store) {
  const auto lock = store.lock();
  store.began();
  return store.file().seen();
}

void StoreFile::save(const StoreSite& site, MakeFolders make, KeyedStore& store) {
  if (!begin(site, store)) return;
  {
    const auto lock = store.lock();
    if (store.stale() || !store.owes()) return;
  }
  for (int found = 0;; ++found) {
    const auto reached = site.reach(FinalLink::follow, make);
    const plistio::FileSeen seen = seenAgain(store);
    if ((!reached || seen.isAt(*reached)) && store.write(site, reached, seen) == KeyedStore::Wrote::settled) return;
    // Another program puts a file of its own there each time it is read: the next change tries again.
    if (found == kFilesFoundPerSave) {
      const auto lock = store.lock();
      if (!store.stale())
        store.file().failed(site.words, site.words.path + " was another file each of the " + std::to_string(found) +
                                            " times it was read");
      return;
    }
    if (!takeAnother(site, store)) return;
  }
}

void StoreFile::look(const StoreSite& site, KeyedStore& store) {
  if (!begin(site, store)) return;
  const auto reached = site.reach(FinalLink::follow, MakeFolders::no);
  // A walk refused is the save's to report.
  if (!reached || seenAgain(store).isAt(*reached)) return;
  takeAnother(site, store);
}

}  // namespace platform::core_detail
