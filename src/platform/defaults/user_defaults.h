// User-defaults stand-in: one store per domain (the app's, the global domain),
// typed reads with Foundation's conversions, persisted as a binary property list
// under the simulated home in Library/Preferences/<domain>.plist (an XML one
// stays XML while it holds a value the store keeps on disk unread). Reads of the
// standard defaults go on to the global domain for keys the app's domain does
// not hold (the search list); writes and removals stay in the app's domain.
//
// Saved behind, as the system's store does: a write or removal takes effect in
// the store at once and marks the domain changed; the domain's own writer (a
// serial queue, never the caller's thread) saves its newest state a moment
// later, so a burst of changes costs one file write. synchronize() waits for
// the last save; a process that ends without it loses at most the changes of
// that moment. Text is Unicode in the file, as on a Mac: a key or a string
// with bytes outside a well-formed UTF-8 sequence is saved with U+FFFD for
// them (and so reads back after a restart).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/dispatch.h"
#include "platform/core/paths.h"
#include "platform/core/result.h"
#include "platform/core/value.h"

namespace platform {

namespace core_detail::plistio {
struct KeptEntry;
struct FileSeen;
struct FoundFile;
struct ReadLimits;
}
namespace core_detail {
struct Reached;
struct StoreFile;
}
namespace defaults_detail {
struct SaveOutcome;
struct StoreAccess;
}

class UserDefaults {
 public:
  // The app's own domain (the bundle identifier), searching the global domain after it.
  static UserDefaults& standard();
  // The global domain shared by every application (".GlobalPreferences").
  static UserDefaults& global();

  // `searchAfter`: the domain read for keys this one does not hold (none: this domain alone).
  explicit UserDefaults(std::string domain, const UserDefaults* searchAfter = nullptr);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  const std::string& domain() const { return domain_; }

  bool objectExists(const std::string& key) const;
  std::optional<Value> object(const std::string& key) const;
  void set(const std::string& key, Value value);
  // Stores a value the app sets only because the store held none for the
  // key when it was read (a first launch's default, a first reading): no
  // change of this run's. A file found later in place of the one read
  // keeps its own value for the key; where it holds none, this one is
  // written. A `set` of the key later is a change as any other.
  void setFirst(const std::string& key, Value value);
  // Removes the key's value, and an entry of the key that the file keeps
  // unread (see filePath).
  void remove(const std::string& key);
  // Whether the file keeps an entry of `key` that the store did not read
  // (and so holds no value for), not written or removed since: the defaults
  // tool, which reads the file itself, sees such a key and deletes it.
  bool keptUnread(const std::string& key) const;

  // Typed reads. A missing key reads as false, 0, 0.0 or nothing.
  bool boolForKey(const std::string& key) const;          // numbers: non-zero; "YES"/"true"/"1", "NO"/"false"/"0"
  std::int64_t integerForKey(const std::string& key) const;  // numbers and numeric strings, else 0
  float floatForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;  // strings, and numbers as decimal text
  std::optional<Data> dataForKey(const std::string& key) const;
  std::optional<Array> arrayForKey(const std::string& key) const;
  std::optional<Dictionary> dictionaryForKey(const std::string& key) const;

  // The keys and values of this domain alone (its persistent domain).
  std::vector<std::string> keys() const;
  Dictionary dictionaryRepresentation() const;

  // Removes every key of this domain; its file goes with the next save.
  void removePersistentDomain();
  // Saves what is not saved yet and waits for it, and for a save under way;
  // false when the file could not be written (or is left as it is), or when
  // it was written without some of the values.
  bool synchronize();
  // Forgets what is in memory, changes not saved yet included (a process that
  // ended without saving); the next access reads the file again.
  void reload();
  // Where the domain lives on disk. A save never replaces the file with one
  // the store would not read back: a new file, written beside the old one,
  // takes its place only when it is within the bounds of the store's reader
  // and reads back through it as the values meant. Only a value changed
  // since the last good write is left out: one that would take the file
  // beyond the bounds (those that take it furthest first) or would not read
  // back. It is named in the log with what the file keeps for its key (the
  // value it held, or none), the value stays in memory until the app quits,
  // and every other value is saved as usual; a value the file holds is
  // written back as it is. A save that cannot be written at all (no room,
  // no permission, a file-size limit) keeps the last good file and is tried
  // again with the next change. Reading, an entry of the file that the store
  // cannot hold is left out, named in the log, and the rest is read: the
  // store holds no value for a key whose value held such an entry anywhere
  // inside it (never a part of one), nor for a key the file holds twice,
  // and the file keeps each such entry as it holds it, written back by every
  // save until the app writes or removes the key.
  std::string filePath() const;

  // How long after the first unsaved change the writer saves.
  static constexpr double kSaveDelaySeconds = 0.5;

 private:
  friend struct defaults_detail::StoreAccess;

  // One change since the values were last folded: the new value, or none
  // for a removal, and when it was made; `first`: a value set only because
  // the store held none (setFirst).
  struct Change {
    std::shared_ptr<const Value> value;
    std::uint64_t sequence = 0;
    bool first = false;
  };
  // The keys folded into the values since the file was last read or
  // written, each with whether it holds only a first value.
  using Unwritten = std::map<std::string, bool>;

  using FileFound = core_detail::plistio::FoundFile;

  // The file's path under the home folder.
  std::string relativePath() const;
  // The domain's file: how it is reached, read and named.
  core_detail::StoreFile storeFile(const core_detail::plistio::ReadLimits& limits) const;
  // set and setFirst: stores `value` under `key`, a first value or a change.
  void store(const std::string& key, Value&& value, bool first);
  void ensureLoaded() const;
  void loadLocked() const;
  // Reads the domain's file as a load does (a corrupt one is set aside, one
  // that cannot be opened left as it is), and logs what it found;
  // `changes` names this run's own changes for a save's words.
  FileFound readFile(bool atLoad, const std::string& changes) const;
  // Takes what a read found as what the file holds, with this run's own
  // changes on top of it; answers the values it replaced (to be let go of
  // after the lock).
  std::shared_ptr<const Dictionary> takeFileLocked(FileFound found) const;
  // This run's own changes for a log line.
  std::string ownChangesLocked() const;
  // Reads the file a save found in place of the one the domain last read or
  // wrote and takes it; false when the save is not to go on (the domain was
  // removed or read again meanwhile, or the file is left as it is).
  bool takeFileFound(std::uint64_t generation);
  // Writes the file where `path` (a save's walk) leads, exchanged in only
  // for the file `seen` names, or removes it: whether the save did well, or none when
  // another file was found there (nothing written).
  std::optional<bool> writeFile(const Result<core_detail::Reached, PathLinks>& path, bool removeFile,
                                const core_detail::plistio::FileSeen& seen);
  // Takes what a save did.
  bool tookOutcome(defaults_detail::SaveOutcome outcome);
  // Whether the file keeps an entry of `key` as it holds it, unread or for a
  // value read whole (see core_detail::plistio::KeptEntry).
  bool keptOnDiskLocked(const std::string& key) const;
  // Takes `entries` as those the file keeps, with their keys.
  void keepOnDiskLocked(std::shared_ptr<const std::vector<core_detail::plistio::KeptEntry>> entries) const;
  // The value the store holds for `key` now; null when it holds none.
  const Value* findLocked(const std::string& key) const;
  // Marks the domain changed and queues a save unless one is queued.
  void changedLocked();
  // Folds the changes made so far into the values, without the lock: a new
  // set of values takes the place of the old one, and the changes made
  // meanwhile stay changes. Answers the values as of the fold.
  std::shared_ptr<const Dictionary> fold();
  // The writer's work: saves the newest state when it is not saved yet.
  bool save();

  // What the writer's queued work reaches the store through: emptied by the
  // destructor, so that work still queued then does nothing.
  struct Owner {
    std::mutex mutex;
    UserDefaults* store = nullptr;
  };

  std::string domain_;
  const UserDefaults* searchAfter_ = nullptr;
  Queue writer_;
  std::shared_ptr<Owner> owner_;
  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  // The domain's values as of the last fold, never changed once made: a save
  // takes a reference and writes them while readers and writers go on, and
  // a write costs only its entry in `changes_`.
  mutable std::shared_ptr<const Dictionary> values_;
  mutable std::map<std::string, Change> changes_;
  // The keys the writer folded since the file was last read or written:
  // with those of `changes_`, what this run changed since (and the first
  // values it set), which a save puts on top of a file it found in place of
  // that one. Replaced whole, never changed once made.
  mutable std::shared_ptr<const Unwritten> unwritten_;
  // Counts this run's changes of the values (a key stored or removed, the
  // domain removed): each change takes the next number.
  std::uint64_t sequence_ = 0;
  // Counts the times the values were replaced whole (a load, the domain
  // removed): a fold begun before one is not used.
  mutable std::uint64_t generation_ = 0;
  // Changes since the last save began; a save is queued on the writer.
  bool changed_ = false;
  bool saveQueued_ = false;
  // The domain was removed and nothing was stored since: the save removes the file.
  bool removed_ = false;
  // The file could not be read and was left where it is (unreadable, not a
  // regular file, or corrupt and not movable aside): the domain runs on
  // defaults and never writes over it.
  mutable bool fileKept_ = false;
  // The last save left values out (or wrote nothing) for a reason the values
  // themselves give: until they change, the file does not hold them all.
  bool unsavable_ = false;
  mutable bool keptFileLogged_ = false;
  // What the file holds, as last read or written; the writer gives a value
  // it leaves out the one this holds for its key.
  mutable std::shared_ptr<const Dictionary> lastWritten_;
  // The values the last save left out, by key, as they were then: left out
  // again, without a new log line, while they stay so.
  std::shared_ptr<const Dictionary> leftOut_;
  // The entries the file holds that the store did not read (as last read or
  // written), and the keys of those the app wrote or removed since: a save
  // writes back the others as the file holds them.
  mutable std::shared_ptr<const std::vector<core_detail::plistio::KeptEntry>> keptOnDisk_;
  mutable std::set<std::string> overwritten_;
  // The keys of `keptOnDisk_`, looked up as the app writes: for each,
  // whether an entry of it is unread (not only kept for a value read whole).
  mutable std::unordered_map<std::string, bool> keptKeys_;
  // The file the domain last read or wrote: a save writes over that one only.
  std::unique_ptr<core_detail::plistio::FileSeen> fileSeen_;
  // Why the file is left as it is (fileKept_), for whoever asks.
  mutable std::string keptWhy_;
  // Why the last save could not write the file (none since one did), for whoever asks.
  std::string saveFailed_;
};

// Conversions shared by the typed reads (also used for dictionary values).
bool valueAsBool(const Value& v);
std::int64_t valueAsInteger(const Value& v);
double valueAsDouble(const Value& v);
std::optional<std::string> valueAsString(const Value& v);

}  // namespace platform
