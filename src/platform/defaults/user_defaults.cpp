#include "platform/defaults/user_defaults.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/core/bundle.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/core/detail/unicode_text.h"
#include "platform/core/log_sink.h"
#include "platform/core/paths.h"
#include "platform/defaults/detail/plist_io.h"
#include "platform/defaults/detail/save_count.h"
#include "platform/sim/defaults.h"

namespace platform {

namespace defaults_detail {
namespace {
std::atomic<std::uint64_t> gFilesWritten{0};

// The bounds of the store's files, read and written alike.
struct Limits {
  std::mutex mutex;
  plistio::ReadLimits limits;
  Limits() {
    detail::registerResetHook("defaults.limits", [this] {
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

plistio::ReadLimits settingsFileLimits() {
  auto& l = defaults_detail::fileLimits();
  std::lock_guard lock(l.mutex);
  return l.limits;
}

// How much of a file a setting takes, roughly as the binary format counts it.
struct Weight {
  std::uint64_t bytes = 0;
  std::uint64_t objects = 1;
  std::size_t depth = 0;  // lists and dictionaries inside one another
};

Weight weigh(const Value& value) {
  Weight w;
  w.bytes = 9;
  if (auto s = value.asString()) w.bytes += s->size();
  if (auto d = value.asData()) w.bytes += d->size();
  auto add = [&w](const Weight& inner) {
    w.bytes += inner.bytes + 2;
    w.objects += inner.objects;
    w.depth = std::max(w.depth, inner.depth);
  };
  if (auto a = value.asArray())
    for (const auto& item : *a) add(weigh(item));
  if (auto d = value.asDictionary())
    for (const auto& [key, item] : *d) {
      add(weigh(Value(key)));
      add(weigh(item));
    }
  if (value.asArray() || value.asDictionary()) ++w.depth;
  return w;
}

// The keys that weigh most by the bound a save would pass, heaviest first.
std::string heaviestKeys(const Dictionary& values, plistio::Bound bound) {
  constexpr std::size_t kNamed = 3;
  std::vector<std::pair<std::string, Weight>> weights;
  for (const auto& [key, value] : values) weights.emplace_back(key, weigh(value));
  auto measure = [bound](const Weight& w) -> std::uint64_t {
    return bound == plistio::Bound::objects ? w.objects : bound == plistio::Bound::depth ? w.depth : w.bytes;
  };
  const std::size_t named = std::min(kNamed, weights.size());
  std::partial_sort(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(named), weights.end(),
                    [&](const auto& a, const auto& b) { return measure(a.second) > measure(b.second); });
  std::string out;
  for (std::size_t i = 0; i < named; ++i) {
    const Weight& w = weights[i].second;
    out += (i ? ", " : "") + weights[i].first + " (" + std::to_string(w.bytes) + " bytes, " +
           std::to_string(w.objects) + " objects, " + std::to_string(w.depth) + " levels)";
  }
  return out;
}

// The keys of `stored` whose values the file at `path` (just written from
// them) does not give back. A file that does not read at all is put down to
// the keys whose values alone would not read back either; when none would,
// to every key.
std::vector<std::string> valuesNotReadBack(const std::string& path, const Dictionary& stored) {
  const plistio::ReadLimits limits = settingsFileLimits();
  std::string error;
  plistio::ReadFailure failure = plistio::ReadFailure::none;
  if (const auto read = plistio::readDictionary(path, error, failure, limits))
    return plistio::keysNotReadBack(*read, stored);
  std::vector<std::string> lost;
  for (const auto& [key, value] : stored) {
    const Dictionary alone{{key, value}};
    const auto read = plistio::fromBytes(plistio::toBinary(alone), error, limits);
    if (!read || !plistio::keysNotReadBack(*read, alone).empty()) lost.push_back(key);
  }
  if (lost.empty())
    for (const auto& [key, value] : stored) lost.push_back(key);
  return lost;
}

// Keys for a log line: quoted, as valid text, the first few and how many more.
std::string namedKeys(const std::vector<std::string>& keys) {
  constexpr std::size_t kNamed = 10;
  std::string out;
  for (std::size_t i = 0; i < keys.size() && i < kNamed; ++i)
    out += (i ? ", \"" : "\"") + detail::validUtf8(keys[i]) + "\"";
  if (keys.size() > kNamed) out += " and " + std::to_string(keys.size() - kNamed) + " more";
  return out;
}

enum class Written { yes, no, wouldNotReadBack };

// Writes `values` as the file at `path`, never replacing it with one the store
// would not read back: a file beyond the reader's bounds is not written at
// all; the new file goes beside the old one and replaces it only when it
// reads back, through the same reader and bounds, as what was meant. `error`
// says why not (a file that could not be written: no; one that would not
// read back: wouldNotReadBack, naming the keys at fault).
Written writeReadingBack(const std::string& path, const Dictionary& values, std::string& error) {
  const std::string bytes = plistio::toBinary(values);
  const plistio::Bound bound = plistio::boundPassed(bytes, settingsFileLimits(), error);
  if (bound != plistio::Bound::none) {
    error = "the file of " + std::to_string(bytes.size()) + " bytes would not read back (" + error +
            "); the largest keys are " + heaviestKeys(values, bound);
    return Written::wouldNotReadBack;
  }
  const auto aside = plistio::writeAside(path, bytes, error);
  if (!aside) return Written::no;
  const std::vector<std::string> lost = valuesNotReadBack(*aside, values);
  if (!lost.empty()) {
    std::error_code ec;
    std::filesystem::remove(*aside, ec);
    error = "the values of " + namedKeys(lost) + " would not read back as they were stored";
    return Written::wouldNotReadBack;
  }
  return plistio::moveIntoPlace(*aside, path, error) ? Written::yes : Written::no;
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
    : domain_(std::move(domain)),
      searchAfter_(searchAfter),
      writer_(makeSerialQueue("com.apple.cfprefs.save." + domain_)),
      owner_(std::make_shared<Owner>()) {
  owner_->store = this;
}

UserDefaults::~UserDefaults() {
  // Waits for a save under way; what is still queued finds no store.
  std::lock_guard lock(owner_->mutex);
  owner_->store = nullptr;
}

std::string UserDefaults::relativePath() const { return "Library/Preferences/" + domain_ + ".plist"; }

std::string UserDefaults::filePath() const {
  return (homeDirectory() / standardizedPath(relativePath()).substr(1)).string();
}

void UserDefaults::ensureLoaded() const {
  if (!loaded_) loadLocked();
}

void UserDefaults::loadLocked() const {
  loaded_ = true;
  fileKept_ = false;
  keptFileLogged_ = false;
  values_.clear();
  const std::string path = filePath();
  std::string error;
  plistio::ReadFailure failure = plistio::ReadFailure::unreadable;
  const auto resolved = resolvedHomePath(relativePath());
  if (!resolved)
    error = kLeadsOutsideTheHome;
  else if (auto dict = plistio::readDictionary(resolved->string(), error, failure, settingsFileLimits())) {
    values_ = std::move(*dict);
    return;
  }
  switch (failure) {
    case plistio::ReadFailure::none:
    case plistio::ReadFailure::missing:
      return;
    case plistio::ReadFailure::notRegularFile:
    case plistio::ReadFailure::unreadable:
      // Nothing says the file is bad: keep it as it is and leave it alone.
      fileKept_ = true;
      logInfo("Settings file " + path + " could not be opened (" + error + "); it was left as it is and the domain " +
              domain_ + " runs on its defaults without saving");
      return;
    case plistio::ReadFailure::corrupt:
      break;
  }
  // Keep the corrupt file for whoever wants to recover it; start empty.
  std::error_code ec;
  std::string aside = path + ".corrupt";
  for (int n = 1; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found; ++n)
    aside = path + ".corrupt-" + std::to_string(n);
  std::filesystem::rename(*resolved, aside, ec);
  if (!ec) {
    logInfo("Settings file " + path + " could not be read (" + error + "); it was moved to " + aside +
            " and the domain " + domain_ + " starts empty");
    return;
  }
  fileKept_ = true;
  logInfo("Settings file " + path + " could not be read (" + error + ") and could not be moved to " + aside + " (" +
          ec.message() + "); it was left as it is and the domain " + domain_ +
          " runs on its defaults without saving");
}

void UserDefaults::changedLocked() {
  changed_ = true;
  if (saveQueued_) return;
  saveQueued_ = true;
  writer_.asyncAfter(kSaveDelaySeconds, [owner = owner_] {
    std::lock_guard alive(owner->mutex);
    UserDefaults* store = owner->store;
    if (!store) return;
    {
      std::lock_guard lock(store->mutex_);
      store->saveQueued_ = false;
    }
    store->save();
  });
}

bool UserDefaults::save() {
  Dictionary newest;
  bool removeFile = false;
  {
    std::lock_guard lock(mutex_);
    if (fileKept_) {
      if (changed_ && !keptFileLogged_) {
        logInfo("Settings of " + domain_ + " were not saved: " + filePath() + " is left as it is");
        keptFileLogged_ = true;
      }
      changed_ = false;
      return false;
    }
    if (!changed_) return !unsavable_;
    changed_ = false;
    removeFile = removed_;
    if (!removeFile) newest = values_;
  }
  // The file is written without the store's lock: readers and writers of the
  // store go on meanwhile, and what they change is saved next time.
  std::string error;
  bool saved = true;
  const auto path = resolvedHomePath(relativePath(), FinalLink::keep);
  if (!path) {
    error = kLeadsOutsideTheHome;
    saved = false;
  } else if (removeFile) {
    std::error_code ec;
    std::filesystem::remove(*path, ec);
    if (ec) {
      error = ec.message();
      saved = false;
    }
  } else {
    switch (writeReadingBack(path->string(), newest, error)) {
      case Written::yes:
        ++defaults_detail::gFilesWritten;
        break;
      case Written::no:
        saved = false;
        break;
      case Written::wouldNotReadBack: {
        // The last file that reads stays, and the values stay in memory for this session.
        logInfo("Settings of " + domain_ + " were not saved: " + error + ". " + filePath() +
                " keeps what it held and the values stay in memory until the app quits");
        std::lock_guard lock(mutex_);
        unsavable_ = true;
        return false;
      }
    }
  }
  if (!saved) {
    logInfo("Settings of " + domain_ + " could not be written: " + error);
    // Still unsaved: the next save tries again.
    std::lock_guard lock(mutex_);
    changed_ = true;
  } else {
    std::lock_guard lock(mutex_);
    unsavable_ = false;
  }
  return saved;
}

bool UserDefaults::objectExists(const std::string& key) const {
  {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    if (values_.count(key) != 0) return true;
  }
  return searchAfter_ && searchAfter_->objectExists(key);
}

std::optional<Value> UserDefaults::object(const std::string& key) const {
  {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    auto it = values_.find(key);
    if (it != values_.end()) return it->second;
  }
  if (searchAfter_) return searchAfter_->object(key);
  return std::nullopt;
}

void UserDefaults::set(const std::string& key, Value value) {
  std::lock_guard lock(mutex_);
  ensureLoaded();
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  if (it != values_.end())
    it->second = std::move(value);
  else
    values_.emplace(key, std::move(value));
  removed_ = false;
  changedLocked();
}

void UserDefaults::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  ensureLoaded();
  if (values_.erase(key)) changedLocked();
}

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

std::vector<std::string> UserDefaults::keys() const {
  std::lock_guard lock(mutex_);
  ensureLoaded();
  std::vector<std::string> out;
  for (auto& [k, v] : values_) out.push_back(k);
  return out;
}

Dictionary UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  ensureLoaded();
  return values_;
}

void UserDefaults::removePersistentDomain() {
  std::lock_guard lock(mutex_);
  loaded_ = true;
  fileKept_ = false;
  keptFileLogged_ = false;
  values_.clear();
  removed_ = true;
  changedLocked();
}

bool UserDefaults::synchronize() {
  {
    std::lock_guard lock(mutex_);
    if (!loaded_) return true;
  }
  // On the writer, after a save under way: the file is written by one queue only.
  bool saved = true;
  writer_.sync([this, &saved] { saved = save(); });
  return saved;
}

void UserDefaults::reload() {
  {
    std::lock_guard lock(mutex_);
    changed_ = false;
  }
  // A save under way ends before the file is read again.
  writer_.sync([] {});
  std::lock_guard lock(mutex_);
  loaded_ = false;
  values_.clear();
  saveQueued_ = false;
  removed_ = false;
  unsavable_ = false;
}

}  // namespace platform
