// Internal to the settings store: what a domain keeps behind UserDefaults,
// and how it reaches its file. Its content is its values by key; the file,
// what it holds as last read or written and this run's changes since, is
// the store file's (core_detail::StoreFile), and this side keeps only the
// changes made since the values were last folded, so that a change costs
// its entry alone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/detail/store_file.h"
#include "platform/core/dispatch.h"
#include "platform/core/value.h"

namespace platform {
class UserDefaults;
}

namespace platform::defaults_detail {

class DomainStore;

class Domain {
 public:
  explicit Domain(std::string name);
  ~Domain();
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;

  // The domain behind a store (for the simulation's inspection side).
  static Domain& of(const UserDefaults& store);

  // --- What UserDefaults does, under the domain's lock ---
  // The value held for `key` now, copied; none when the domain holds none.
  std::optional<Value> object(const std::string& key) const;
  bool holds(const std::string& key) const;
  // set and setFirst: stores `value` under `key`, as `kind` says.
  void store(const std::string& key, Value&& value, core_detail::Stored kind);
  void remove(const std::string& key);
  bool keptUnread(const std::string& key) const;
  std::vector<std::string> keys() const;
  Dictionary dictionaryRepresentation() const;
  void removePersistentDomain();
  bool synchronize();
  void reload();
  std::string filePath() const;
  // Why the domain does not save; none while it saves.
  std::optional<std::string> whyNotSaved() const;
  // How many changes this run made of the values.
  std::uint64_t changeCount() const;

 private:
  friend class DomainStore;

  // One change since the values were last folded: the new value (none for
  // a removal), its number in the run's changes, and the change as the
  // store file notes it (when, and whether it is a first value).
  struct Pending {
    std::shared_ptr<const Value> value;
    std::uint64_t sequence = 0;
    core_detail::KeyChange change;
  };

  // The file's path under the home folder.
  std::string relativePath() const;
  // The domain's file: how it is reached, read and named.
  core_detail::StoreSite storeSite(const core_detail::plistio::ReadLimits& limits) const;
  void ensureLoaded() const;
  void loadLocked() const;
  // The changes not folded yet, as the store file notes changes.
  core_detail::KeyChanges pendingChangesLocked() const;
  // The value the domain holds for `key` now; null when it holds none.
  const Value* findLocked(const std::string& key) const;
  // Whether the file keeps an entry of `key` unread that no change of the run's replaced.
  bool keptUnreadLocked(const std::string& key) const;
  // Notes a change of `key` (`value`, none for a removal) made now.
  void changeLocked(const std::string& key, std::shared_ptr<const Value> value, core_detail::Stored kind);
  // Marks the domain changed and queues a look at its file and a save,
  // each unless one is queued.
  void changedLocked();
  // Queues a save unless one is queued.
  void queueSaveLocked();
  // The writer's look at the file soon after a change (core_detail::StoreFile::look).
  void look();
  // Folds the changes made so far into the values, without the lock: a new
  // set of values takes the place of the old one, and the changes made
  // meanwhile stay changes. Answers the values as of the fold.
  std::shared_ptr<const Dictionary> fold();
  // The writer's work: saves the newest state when it is not saved yet.
  bool save();

  // What the writer's queued work reaches the domain through: emptied by
  // the destructor, so that work still queued then does nothing.
  struct Owner {
    std::mutex mutex;
    Domain* domain = nullptr;
  };

  const std::string name_;
  Queue writer_;
  std::shared_ptr<Owner> owner_;
  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  // The domain's values as of the last fold, never changed once made: a save
  // takes a reference and writes them while readers and writers go on, and
  // a write costs only its entry in `pending_`.
  mutable std::shared_ptr<const Dictionary> values_;
  mutable std::map<std::string, Pending> pending_;
  // Counts this run's changes of the values (a key stored or removed, the
  // domain removed): each change takes the next number.
  std::uint64_t sequence_ = 0;
  // Counts the times the values were replaced whole (a load, the domain
  // removed, a file merged): a fold begun before one is not used.
  mutable std::uint64_t generation_ = 0;
  // Changes since the last save began; a save is queued on the writer.
  bool changed_ = false;
  bool saveQueued_ = false;
  // The domain was removed and nothing was stored since: the save removes the file.
  bool removed_ = false;
  mutable bool keptFileLogged_ = false;
  // The values the last save left out, by key, as they were then: left out
  // again, without a new log line, while they stay so.
  std::shared_ptr<const Dictionary> leftOut_;
  // The domain's file: what it holds as last read or written, this run's
  // changes folded since, and its standing (see core_detail::StoreFile).
  std::unique_ptr<core_detail::StoreFile> file_;
};

}  // namespace platform::defaults_detail
