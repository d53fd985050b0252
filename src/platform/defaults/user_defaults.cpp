#include "platform/defaults/user_defaults.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <tuple>
#include <utility>

#include "platform/core/bundle.h"
#include "platform/core/detail/held_folder.h"
#include "platform/core/detail/home_folder.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/core/log_sink.h"
#include "platform/core/paths.h"
#include "platform/core/detail/plist_io.h"
#include "platform/core/detail/store_file.h"
#include "platform/defaults/detail/domain.h"
#include "platform/defaults/detail/save_count.h"
#include "platform/defaults/detail/save_leaving_out.h"
#include "platform/sim/defaults.h"

namespace platform {

namespace defaults_detail {
namespace {
std::atomic<std::uint64_t> gFilesWritten{0};

// The bounds of the store's files, read and written alike.
struct Limits {
  std::mutex mutex;
  core_detail::plistio::ReadLimits limits;
  Limits() {
    core_detail::registerResetHook("defaults.limits", [this] {
      std::lock_guard lock(mutex);
      limits = {};
    });
  }
};

Limits& fileLimits() {
  static Limits l;
  return l;
}
}  // namespace
std::uint64_t filesWritten() { return gFilesWritten.load(); }
void resetFilesWritten() { gFilesWritten = 0; }

}  // namespace defaults_detail

namespace sim {

std::optional<std::string> whySettingsAreNotSaved(const UserDefaults& domain) {
  return defaults_detail::Domain::of(domain).whyNotSaved();
}

std::uint64_t settingsChangeCount(const UserDefaults& domain) {
  return defaults_detail::Domain::of(domain).changeCount();
}

void setSettingsFileLimits(std::uint64_t maxFileBytes, std::uint64_t maxObjects) {
  auto& l = defaults_detail::fileLimits();
  std::lock_guard lock(l.mutex);
  l.limits = {maxFileBytes, maxObjects};
}

}  // namespace sim

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\n\r");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\n\r");
  return s.substr(b, e - b + 1);
}

core_detail::plistio::ReadLimits settingsFileLimits() {
  auto& l = defaults_detail::fileLimits();
  std::lock_guard lock(l.mutex);
  return l.limits;
}

// Logs what a read of the file at `path` left out, and what the file keeps of it.
void logLeftOut(const std::string& path, const std::string& domain,
                const std::vector<core_detail::plistio::LeftOut>& leftOut,
                const core_detail::plistio::KeptEntries& kept) {
  std::vector<std::string> named, keptNames;
  for (const auto& entry : leftOut) named.push_back(entry.where + " (" + entry.why + ")");
  // Each key once (a key that repeats is kept in each of its entries, each
  // a value); a value kept as its text but read is none of these.
  std::set<std::string> keyNamed;
  std::size_t unreadValues = 0;
  for (const auto& entry : kept) {
    if (entry.readWhole) continue;
    ++unreadValues;
    if (!entry.key || keyNamed.insert(*entry.key).second) keptNames.push_back(core_detail::plistio::keptName(entry));
  }
  std::string line = "Settings file " + path + " holds " + std::to_string(leftOut.size()) +
                     (leftOut.size() == 1 ? " entry" : " entries") + " the domain " + domain +
                     " cannot hold, left out: " + core_detail::plistio::firstNamed(named);
  const bool oneValue = unreadValues == 1;
  if (unreadValues > 0)
    line += std::string("; the value") + (oneValue ? " of " : "s of ") + core_detail::plistio::firstNamed(keptNames) +
            (oneValue ? " is" : " are") + " kept on disk as the file holds " + (oneValue ? "it" : "them") +
            " but not read, until the app writes " + (keptNames.size() == 1 ? "that key" : "those keys");
  logInfo(line + "; every other value was read");
}

// A whole numeric string ("12", "-3", "0.5", "1e3"); empty otherwise.
std::optional<double> parseNumber(const std::string& s) {
  std::string t = trim(s);
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size()) return std::nullopt;
  return d;
}

}  // namespace

bool valueAsBool(const Value& v) {
  if (auto d = v.numberAsDouble()) return *d != 0;
  if (auto s = v.asString()) {
    std::string t = lower(trim(*s));
    if (t == "yes" || t == "true") return true;
    if (t == "no" || t == "false") return false;
    if (auto n = parseNumber(t)) return *n != 0;
  }
  return false;
}

std::int64_t valueAsInteger(const Value& v) {
  if (auto i = v.numberAsInteger()) return *i;
  if (auto s = v.asString()) {
    if (auto n = parseNumber(*s)) return Value(*n).numberAsInteger().value_or(0);
  }
  return 0;
}

double valueAsDouble(const Value& v) {
  if (auto d = v.numberAsDouble()) return *d;
  if (auto s = v.asString()) return parseNumber(*s).value_or(0.0);
  return 0.0;
}

std::optional<std::string> valueAsString(const Value& v) {
  if (auto s = v.asString()) return *s;
  if (v.isNumber()) return v.description();
  return std::nullopt;
}


// The app's domain searches the global domain for keys it does not hold.
UserDefaults& UserDefaults::standard() {
  static UserDefaults d(bundleIdentifier(), &global());
  return d;
}

UserDefaults& UserDefaults::global() {
  static UserDefaults d(".GlobalPreferences");
  return d;
}

UserDefaults::UserDefaults(std::string domain, const UserDefaults* searchAfter)
    : domain_(std::move(domain)), searchAfter_(searchAfter), impl_(std::make_unique<defaults_detail::Domain>(domain_)) {}

UserDefaults::~UserDefaults() = default;

std::string UserDefaults::filePath() const { return impl_->filePath(); }

bool UserDefaults::keptUnread(const std::string& key) const { return impl_->keptUnread(key); }

bool UserDefaults::objectExists(const std::string& key) const {
  if (impl_->holds(key)) return true;
  return searchAfter_ && searchAfter_->objectExists(key);
}

std::optional<Value> UserDefaults::object(const std::string& key) const {
  if (auto value = impl_->object(key)) return value;
  if (searchAfter_) return searchAfter_->object(key);
  return std::nullopt;
}

std::optional<Value> UserDefaults::ownObject(const std::string& key) const { return impl_->object(key); }

void UserDefaults::set(const std::string& key, Value value) {
  impl_->store(key, std::move(value), core_detail::Stored::change);
}

void UserDefaults::setFirst(const std::string& key, Value value) {
  impl_->store(key, std::move(value), core_detail::Stored::first);
}

void UserDefaults::remove(const std::string& key) { impl_->remove(key); }

bool UserDefaults::boolForKey(const std::string& key) const {
  auto v = object(key);
  return v ? valueAsBool(*v) : false;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
  auto v = object(key);
  return v ? valueAsInteger(*v) : 0;
}

float UserDefaults::floatForKey(const std::string& key) const { return static_cast<float>(doubleForKey(key)); }

double UserDefaults::doubleForKey(const std::string& key) const {
  auto v = object(key);
  return v ? valueAsDouble(*v) : 0.0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  auto v = object(key);
  return v ? valueAsString(*v) : std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const {
  auto v = object(key);
  if (v && v->asData()) return *v->asData();
  return std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(const std::string& key) const {
  auto v = object(key);
  if (v && v->asArray()) return *v->asArray();
  return std::nullopt;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(const std::string& key) const {
  auto v = object(key);
  if (v && v->asDictionary()) return *v->asDictionary();
  return std::nullopt;
}

std::vector<std::string> UserDefaults::keys() const { return impl_->keys(); }

Dictionary UserDefaults::dictionaryRepresentation() const { return impl_->dictionaryRepresentation(); }

void UserDefaults::removePersistentDomain() { impl_->removePersistentDomain(); }

bool UserDefaults::synchronize() { return impl_->synchronize(); }

void UserDefaults::reload() { impl_->reload(); }

namespace defaults_detail {

Domain::Domain(std::string name)
    : name_(std::move(name)),
      writer_(makeSerialQueue("com.apple.cfprefs.save." + name_)),
      owner_(std::make_shared<Owner>()),
      values_(std::make_shared<const Dictionary>()),
      leftOut_(std::make_shared<const Dictionary>()),
      file_(std::make_unique<core_detail::StoreFile>()) {
  owner_->domain = this;
}

Domain::~Domain() {
  // Waits for a save under way; what is still queued finds no domain.
  std::lock_guard lock(owner_->mutex);
  owner_->domain = nullptr;
}

Domain& Domain::of(const UserDefaults& store) { return *store.impl_; }

std::optional<std::string> Domain::whyNotSaved() const {
  std::lock_guard lock(mutex_);
  ensureLoaded();
  const std::string& why = file_->whyNotSaved();
  if (why.empty()) return std::nullopt;
  return why;
}

std::uint64_t Domain::changeCount() const {
  std::lock_guard lock(mutex_);
  return sequence_;
}

std::string Domain::relativePath() const { return "Library/Preferences/" + name_ + ".plist"; }

std::string Domain::filePath() const {
  // Named under the home as the run holds it, as the folders on its way are.
  return (core_detail::heldHomePath() / standardizedPath(relativePath()).substr(1)).string();
}

void Domain::ensureLoaded() const {
  if (!loaded_) loadLocked();
}

core_detail::StoreSite Domain::storeSite(const core_detail::plistio::ReadLimits& limits) const {
  using core_detail::StoreRead;
  const std::string path = filePath();
  const std::string domain = name_;
  return {.reach = [relative = relativePath()](FinalLink last, core_detail::MakeFolders make) {
            return core_detail::reachInHome(relative, last, make);
          },
          .limits = limits,
          .words = {.noun = "Settings file",
                    .path = path,
                    .reader = "the domain " + domain,
                    .keptNoun = "the settings file " + path,
                    .asideFolder = std::filesystem::path(path).parent_path(),
                    .keptTail =
                        [domain](StoreRead when) {
                          return " and the domain " + domain +
                                 (when == StoreRead::load ? " runs on its defaults without saving"
                                                          : " keeps this run's values in memory without saving");
                        },
                    .asideTail =
                        [domain](StoreRead when) {
                          return " and the domain " + domain +
                                 (when == StoreRead::load ? " starts empty" : " saves every value it holds without it");
                        }}};
}

// A domain as a store of the home (core_detail::KeyedStore): its content is
// its values by key. Made for one load, save or look: a load is made under
// the domain's lock, which its caller holds throughout; a save or a look
// takes it around each step on the domain. What a save writes is what the
// domain holds as of its last fold, leaving out what would not read back
// (writeLeavingOut).
class DomainStore final : public core_detail::KeyedStore {
 public:
  enum class Lock { heldByCaller, takenEachStep };
  // What a save does with the file: writes the domain's values, or removes
  // the file (the domain was removed whole).
  enum class File { write, remove };
  // `changed`: the domain changed since its last save began.
  DomainStore(Domain& d, Lock lock, bool changed = false, File file = File::write)
      : d_(d), lock_(lock), changed_(changed), file_(file) {}

  std::unique_lock<std::mutex> lock() override {
    return lock_ == Lock::heldByCaller ? std::unique_lock<std::mutex>() : std::unique_lock(d_.mutex_);
  }
  core_detail::StoreFile& file() override { return *d_.file_; }
  // The domain read again or removed, or a file merged (its values replaced whole).
  void began() override { generation_ = d_.generation_; }
  bool stale() const override { return generation_ != d_.generation_; }
  // What the read left out is logged.
  Dictionary keyedOf(core_detail::plistio::FoundFile& found, core_detail::StoreRead) override {
    if (!found.leftOut.empty()) logLeftOut(d_.filePath(), d_.name_, found.leftOut, found.kept);
    return std::move(found.dictionary);
  }
  const Value* current(const std::string& key) override { return d_.findLocked(key); }
  // The changes not folded yet are this run's changes as well.
  void merging() override {
    if (!d_.pending_.empty()) d_.file_->note(d_.pendingChangesLocked());
  }
  void take(std::shared_ptr<const Dictionary> content) override {
    ++d_.generation_;
    d_.pending_.clear();
    replaced_ = std::exchange(d_.values_, std::move(content));  // let go of after the lock
  }
  bool owes() override { return changed_ || d_.file_->owesWrite(); }
  std::string changesNamed() override { return d_.file_->changesNamed(d_.pendingChangesLocked()); }
  Wrote write(const core_detail::StoreSite& site, const Result<core_detail::Reached, PathLinks>& path,
              const core_detail::plistio::FileSeen& seen) override;

 private:
  // Takes what a save did (the domain's lock held).
  void tookOutcome(const core_detail::StoreSite& site, SaveOutcome outcome);

  Domain& d_;
  Lock lock_;
  bool changed_;
  File file_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<const Dictionary> replaced_;
};

void Domain::loadLocked() const {
  loaded_ = true;
  keptFileLogged_ = false;
  // One walk from the home held: the file's own name (a link there is itself
  // what is moved aside, never what it leads to) and the file it names.
  DomainStore store(const_cast<Domain&>(*this), DomainStore::Lock::heldByCaller);
  core_detail::StoreFile::load(storeSite(settingsFileLimits()), store);
}

bool Domain::keptUnreadLocked(const std::string& key) const {
  return file_->keepsUnread(key) && !file_->changed(key) && !pending_.contains(key);
}

bool Domain::keptUnread(const std::string& key) const {
  std::lock_guard lock(mutex_);
  ensureLoaded();
  return keptUnreadLocked(key);
}

const Value* Domain::findLocked(const std::string& key) const {
  ensureLoaded();
  if (const auto change = pending_.find(key); change != pending_.end()) return change->second.value.get();
  const auto it = values_->find(key);
  return it == values_->end() ? nullptr : &it->second;
}

std::optional<Value> Domain::object(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (const Value* value = findLocked(key)) return *value;
  return std::nullopt;
}

bool Domain::holds(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return findLocked(key) != nullptr;
}

void Domain::changedLocked() {
  changed_ = true;
  // The file is looked at soon after the change: what another program put
  // there before it is merged before that program may write again.
  if (const auto delay = file_->lookDelay())
    writer_.asyncAfter(*delay, [owner = owner_] {
      std::lock_guard alive(owner->mutex);
      if (Domain* domain = owner->domain) domain->look();
    });
  queueSaveLocked();
}

void Domain::queueSaveLocked() {
  if (saveQueued_) return;
  saveQueued_ = true;
  writer_.asyncAfter(UserDefaults::kSaveDelaySeconds, [owner = owner_] {
    std::lock_guard alive(owner->mutex);
    Domain* domain = owner->domain;
    if (!domain) return;
    {
      std::lock_guard lock(domain->mutex_);
      domain->saveQueued_ = false;
    }
    domain->save();
  });
}

std::shared_ptr<const Dictionary> Domain::fold() {
  std::shared_ptr<const Dictionary> base;
  std::vector<std::pair<std::string, Pending>> changes;
  std::uint64_t generation = 0, upTo = 0;
  {
    std::lock_guard lock(mutex_);
    base = values_;
    if (pending_.empty()) return base;
    generation = generation_;
    upTo = sequence_;
    changes.assign(pending_.begin(), pending_.end());
  }
  // The copy and the changes are made without the lock: the caller's
  // thread is the writer's, and readers and writers of the store go on
  // meanwhile. The keys folded stay this run's changes until a write holds them.
  auto merged = std::make_shared<Dictionary>(*base);
  core_detail::KeyChanges keys;
  for (auto& [key, change] : changes) {
    if (change.value)
      merged->insert_or_assign(key, *change.value);
    else
      merged->erase(key);
    keys.emplace(key, change.change);
  }
  std::shared_ptr<const Dictionary> replaced;  // let go of after the lock, here on the writer
  std::lock_guard lock(mutex_);
  if (generation != generation_) return merged;
  replaced = std::exchange(values_, merged);
  file_->note(keys);
  std::erase_if(pending_, [upTo](const auto& entry) { return entry.second.sequence <= upTo; });
  return merged;
}

core_detail::KeyChanges Domain::pendingChangesLocked() const {
  core_detail::KeyChanges pending;
  for (const auto& [key, change] : pending_) pending.emplace_hint(pending.end(), key, change.change);
  return pending;
}

void Domain::look() {
  {
    std::lock_guard lock(mutex_);
    file_->lookStarted();
    // Not loaded (read again meanwhile), removed whole or left as it is: nothing to look for.
    if (!loaded_ || removed_ || file_->isKept()) return;
  }
  DomainStore store(*this, DomainStore::Lock::takenEachStep);
  core_detail::StoreFile::look(storeSite(settingsFileLimits()), store);
  // A file set aside that was taken is owed to the file at the name.
  std::lock_guard lock(mutex_);
  if (file_->owesWrite()) queueSaveLocked();
}

bool Domain::save() {
  DomainStore::File file = DomainStore::File::write;
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    if (file_->isKept()) {
      if (changed_ && !keptFileLogged_) {
        logInfo("Settings of " + name_ + " were not saved: " + filePath() + " is left as it is");
        keptFileLogged_ = true;
      }
      changed_ = false;
      return false;
    }
    // A store that is not loaded holds nothing to save: writing it would
    // put an empty domain over the file.
    if (!loaded_) return true;
    // A file set aside is looked at again, and written from once it reads.
    if (!changed_ && !file_->owesWrite() && !file_->watchesAside()) return file_->whyNotSaved().empty();
    changed = std::exchange(changed_, false);
    if (removed_) file = DomainStore::File::remove;
  }
  // Every save walks from the home held, and writes over only the file the
  // domain last read or wrote: another found there is read first, and
  // merged with this run's changes.
  DomainStore store(*this, DomainStore::Lock::takenEachStep, changed, file);
  core_detail::StoreFile::save(storeSite(settingsFileLimits()),
                               file == DomainStore::File::remove ? core_detail::MakeFolders::no
                                                                 : core_detail::MakeFolders::yes,
                               store);
  std::lock_guard lock(mutex_);
  return file_->whyNotSaved().empty();
}

DomainStore::Wrote DomainStore::write(const core_detail::StoreSite& site,
                                      const Result<core_detail::Reached, PathLinks>& path,
                                      const core_detail::plistio::FileSeen& seen) {
  const std::shared_ptr<const Dictionary> newest = d_.fold();
  std::shared_ptr<const Dictionary> lastWritten, leftBefore;
  KeptOnDisk kept;
  {
    std::lock_guard lock(d_.mutex_);
    lastWritten = d_.file_->onFile();
    leftBefore = d_.leftOut_;
    kept = {d_.file_->unread(), d_.file_->changes()};
    // The changes put back what the file holds (a change taken back): nothing is written.
    if (path && file_ == File::write && leftBefore->empty() && !stale()) {
      const auto& changes = *kept.changes;
      const auto keptBack = std::count_if(kept.entries->begin(), kept.entries->end(), [&](const auto& entry) {
        return core_detail::goesBack(entry, [&](const std::string& key) { return changes.contains(key); });
      });
      auto valueNow = [&](const std::string& key) -> const Value* {
        const auto it = newest->find(key);
        return it == newest->end() ? nullptr : &it->second;
      };
      if (d_.file_->holdsAlready(seen, changes, valueNow, static_cast<std::size_t>(keptBack))) {
        d_.file_->wrote(lastWritten, kept.entries, seen);
        return Wrote::settled;
      }
    }
  }
  // The file is written without the domain's lock: readers and writers of
  // the store go on meanwhile, and what they change is saved next time.
  SaveOutcome outcome;
  if (!path) {
    outcome.error = path.error().why();
  } else if (file_ == File::remove) {
    if (auto removed = core_detail::removeFile(path->own.folder, path->own.name); !removed) {
      outcome.error = removed.error();
    } else {
      outcome.result = SaveOutcome::Result::written;
      outcome.written = newest;
      outcome.keptWritten = std::make_shared<const core_detail::plistio::KeptEntries>();
    }
  } else {
    const std::string shown = d_.filePath();
    outcome = writeLeavingOut({.place = path->place,
                               .shownPath = shown,
                               .values = newest,
                               .lastWritten = lastWritten,
                               .leftBefore = leftBefore,
                               .kept = kept,
                               .limits = settingsFileLimits(),
                               .seen = seen});
    if (outcome.result == SaveOutcome::Result::another) return Wrote::another;
    if (outcome.result == SaveOutcome::Result::written) {
      ++gFilesWritten;
      outcome.seen = core_detail::plistio::FileSeen::written(*path, *outcome.stamp);
    }
  }
  std::lock_guard lock(d_.mutex_);
  if (!stale()) tookOutcome(site, std::move(outcome));
  return Wrote::settled;
}

void DomainStore::tookOutcome(const core_detail::StoreSite& site, SaveOutcome outcome) {
  const std::string& domain = d_.name_;
  const std::string path = d_.filePath();
  switch (outcome.result) {
    case SaveOutcome::Result::written: {
      for (const std::string& what : outcome.newlyLeftOut)
        logInfo("Settings of " + domain + " were saved without " + what);
      // The file holds what this run changed so far, but for the values left
      // out: they stay this run's changes.
      auto stillChanged = std::make_shared<core_detail::KeyChanges>();
      const auto& changes = *d_.file_->changes();
      for (const auto& [key, value] : *outcome.leftOut)
        if (const auto it = changes.find(key); it != changes.end()) stillChanged->insert(*it);
      d_.file_->wrote(outcome.written, outcome.keptWritten, outcome.seen, std::move(stillChanged));
      std::set<std::string> leftOutKeys(outcome.keptLeftOut.begin(), outcome.keptLeftOut.end());
      for (const auto& [key, value] : *outcome.leftOut) leftOutKeys.insert(key);
      if (!leftOutKeys.empty())
        d_.file_->notSaved("the settings file " + path + " was saved without what is stored under " +
                           core_detail::plistio::firstKeysNamed({leftOutKeys.begin(), leftOutKeys.end()}));
      d_.leftOut_ = std::move(outcome.leftOut);
      return;
    }
    case SaveOutcome::Result::notWritten:
      d_.file_->failed(site.words, outcome.error);
      return;
    case SaveOutcome::Result::refused:
      // The last file that reads stays, and the values stay in memory for this session.
      logInfo("Settings of " + domain + " were not saved: " + outcome.error + ". " + path +
              " keeps what it held and the values stay in memory until the app quits");
      d_.file_->notSaved("the settings file " + path + " was not written: " + outcome.error);
      return;
    case SaveOutcome::Result::another:
      // Not a save's end: the file found is read and the save goes on.
      return;
  }
}

void Domain::changeLocked(const std::string& key, std::shared_ptr<const Value> value, core_detail::Stored kind) {
  const core_detail::KeyChange change{core_detail::changeTime(), kind};
  auto [it, added] = pending_.try_emplace(key);
  Pending& pending = it->second;
  // One rule joins a change with the key's earlier one not saved yet (a
  // first value does not make a change one), as the store file notes them.
  if (added)
    pending.change = change;
  else
    pending.change.add(change);
  pending.value = std::move(value);
  pending.sequence = ++sequence_;
  changedLocked();
}

void Domain::store(const std::string& key, Value&& value, core_detail::Stored kind) {
  std::lock_guard lock(mutex_);
  const Value* now = findLocked(key);
  if (now && *now == value) return;
  removed_ = false;
  changeLocked(key, std::make_shared<const Value>(std::move(value)), kind);
}

void Domain::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  // A value the file keeps unread goes with its key as well.
  if (!findLocked(key) && !keptUnreadLocked(key)) return;
  changeLocked(key, nullptr, core_detail::Stored::change);
}

std::vector<std::string> Domain::keys() const {
  std::shared_ptr<const Dictionary> base;
  std::map<std::string, bool> changed;  // whether the key holds a value after its change
  {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    base = values_;
    for (const auto& [key, change] : pending_) changed.emplace(key, change.value != nullptr);
  }
  std::vector<std::string> out;
  out.reserve(base->size() + changed.size());
  for (const auto& [key, value] : *base)
    if (!changed.contains(key)) out.push_back(key);
  for (const auto& [key, holds] : changed)
    if (holds) out.push_back(key);
  std::sort(out.begin(), out.end());
  return out;
}

Dictionary Domain::dictionaryRepresentation() const {
  std::shared_ptr<const Dictionary> base;
  std::vector<std::pair<std::string, std::shared_ptr<const Value>>> changes;
  {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    base = values_;
    for (const auto& [key, change] : pending_) changes.emplace_back(key, change.value);
  }
  Dictionary out = *base;
  for (auto& [key, value] : changes) {
    if (value)
      out.insert_or_assign(key, *value);
    else
      out.erase(key);
  }
  return out;
}

void Domain::removePersistentDomain() {
  std::shared_ptr<const Dictionary> replaced;  // let go of after the lock
  std::lock_guard lock(mutex_);
  loaded_ = true;
  keptFileLogged_ = false;
  ++generation_;
  replaced = std::exchange(values_, std::make_shared<const Dictionary>());
  pending_.clear();
  // The whole domain is this run's now: its file goes, whatever is there.
  file_->takeOver();
  removed_ = true;
  ++sequence_;
  changedLocked();
}

bool Domain::synchronize() {
  {
    std::lock_guard lock(mutex_);
    if (!loaded_) return true;
  }
  // On the writer, after a save under way: the file is written by one queue only.
  bool saved = true;
  writer_.sync([this, &saved] { saved = save(); });
  return saved;
}

void Domain::reload() {
  {
    std::lock_guard lock(mutex_);
    changed_ = false;
  }
  // A save under way ends before the file is read again.
  writer_.sync([] {});
  std::lock_guard lock(mutex_);
  // A change made while the save above ended is dropped with the rest: its
  // queued save finds nothing changed and writes nothing.
  changed_ = false;
  loaded_ = false;
  ++generation_;
  pending_.clear();
  values_ = std::make_shared<const Dictionary>();
  leftOut_ = std::make_shared<const Dictionary>();
  file_->reset();
  saveQueued_ = false;
  removed_ = false;
}

}  // namespace defaults_detail

}  // namespace platform
