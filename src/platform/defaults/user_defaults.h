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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/value.h"

namespace platform {

namespace defaults_detail {
class Domain;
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
  // The value of `key` in this domain alone (not the domain read after it),
  // at the cost of finding that one key.
  std::optional<Value> ownObject(const std::string& key) const;
  void set(const std::string& key, Value value);
  // Stores a value the app sets only because the store held none for the
  // key when it was read (a first launch's default, a first reading): a
  // first value. A file found later in place of the one read keeps its own
  // value for the key, one the store can read; where it holds none (or
  // only an entry kept unread, which this one replaces), this one is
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
  // Where the domain lives on disk, under the home as the run holds it (its
  // canonical path, as the folders on its way are named). A save never
  // replaces the file with one the store would not read back: a new file,
  // written beside the old one, takes its place only when it is within the
  // bounds of the store's reader and reads back through it as the values
  // meant. What keeps it from that is left out, and only that: a value
  // changed since the last good write that would take the file beyond the
  // bounds (those that take it furthest first), or any value, or entry kept
  // unread, that would not read back. It is named in the log with what the
  // file keeps for its key (the value it held, or none), the value stays in
  // memory until the app quits, every other value is saved as usual, and
  // the domain says why it is not saved (sim::whySettingsAreNotSaved) until
  // a save writes it all. A save that cannot be written at all (no room, no
  // permission, a file-size limit) keeps the last good file and is tried
  // again with the next change. Reading, an entry of the file that the store
  // cannot hold is left out, named in the log, and the rest is read: the
  // store holds no value for a key whose value held such an entry anywhere
  // inside it (never a part of one), nor for a key the file holds twice,
  // and the file keeps each such entry as it holds it, written back by every
  // save until the app stores or removes the key (a first value too).
  std::string filePath() const;

  // How long after the first unsaved change the writer saves.
  static constexpr double kSaveDelaySeconds = 0.5;

 private:
  friend class defaults_detail::Domain;

  std::string domain_;
  const UserDefaults* searchAfter_ = nullptr;
  // What the store keeps, and its file.
  std::unique_ptr<defaults_detail::Domain> impl_;
};

// Conversions shared by the typed reads (also used for dictionary values).
bool valueAsBool(const Value& v);
std::int64_t valueAsInteger(const Value& v);
double valueAsDouble(const Value& v);
std::optional<std::string> valueAsString(const Value& v);

}  // namespace platform
