// User-defaults stand-in: one store per domain (the app's, the global domain),
// typed reads with Foundation's conversions, persisted as a binary property list
// under the simulated home in Library/Preferences/<domain>.plist. Reads of the
// standard defaults go on to the global domain for keys the app's domain does
// not hold (the search list); writes and removals stay in the app's domain.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace platform {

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
  void remove(const std::string& key);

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

  // Removes every key of this domain and its file.
  void removePersistentDomain();
  // Writes pending changes now; false when the file could not be written.
  bool synchronize();
  // Forgets what is in memory; the next access reads the file again (a restart).
  void reload();
  // Where the domain lives on disk.
  std::string filePath() const;

 private:
  void ensureLoaded() const;
  void loadLocked() const;
  bool writeLocked() const;

  std::string domain_;
  const UserDefaults* searchAfter_ = nullptr;
  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  mutable Dictionary values_;
  // The file could not be read and was left where it is (unreadable, not a
  // regular file, or corrupt and not movable aside): the domain runs on
  // defaults and never writes over it.
  mutable bool fileKept_ = false;
  mutable bool keptFileLogged_ = false;
};

// Conversions shared by the typed reads (also used for dictionary values).
bool valueAsBool(const Value& v);
std::int64_t valueAsInteger(const Value& v);
double valueAsDouble(const Value& v);
std::optional<std::string> valueAsString(const Value& v);

}  // namespace platform
