#include "platform/defaults/user_defaults.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>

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

// A weight by the bound a save would pass.
std::uint64_t measure(const Weight& w, plistio::Bound bound) {
  return bound == plistio::Bound::objects ? w.objects : bound == plistio::Bound::depth ? w.depth : w.bytes;
}

// The `most` keys that weigh most by the bound a save would pass, heaviest first.
std::vector<std::pair<std::string, Weight>> heaviest(const Dictionary& values, plistio::Bound bound, std::size_t most) {
  std::vector<std::pair<std::string, Weight>> weights;
  weights.reserve(values.size());
  for (const auto& [key, value] : values) weights.emplace_back(key, weigh(value));
  const std::size_t named = std::min(most, weights.size());
  std::partial_sort(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(named), weights.end(),
                    [bound](const auto& a, const auto& b) { return measure(a.second, bound) > measure(b.second, bound); });
  weights.resize(named);
  return weights;
}

// The keys whose values to leave out of a file of `bytes` that `written`
// took beyond `bound`. Only values changed since the last good write
// (`changed`, none left out yet) are left out: a value the file holds is
// written back as it is. Those that take the file furthest beyond the bound
// go first (by how much more of it each takes than what the file keeps for
// its key), as many as it takes by their weights to come within it (each
// one nested too deep, for depth), so that one more try is mostly enough.
// Empty when no changed value takes any of it.
std::vector<std::string> keysBeyond(const Dictionary& written, const std::vector<std::string>& changed,
                                    const Dictionary* lastWritten, plistio::Bound bound, std::uint64_t bytes,
                                    const plistio::ReadLimits& limits) {
  const bool objects = bound == plistio::Bound::objects;
  const bool inBytes = bound == plistio::Bound::fileSize || bound == plistio::Bound::textBytes;
  // What a key adds to the file: its value, and the key itself as an object
  // and its text.
  auto entryMeasure = [&](const std::string& key, const Value& value) {
    return measure(weigh(value), bound) + (objects ? 1 : inBytes ? weigh(Value(key)).bytes : 0);
  };
  std::uint64_t excess = 1;
  if (inBytes || objects) {
    std::uint64_t total = objects ? 1 : 0;
    for (const auto& [key, value] : written) total += entryMeasure(key, value);
    if (bound == plistio::Bound::fileSize) total = std::max(total, bytes);
    const std::uint64_t limit = objects ? limits.maxObjects : limits.maxFileBytes;
    if (total > limit) excess = total - limit;
  }
  struct Candidate {
    std::string key;
    std::uint64_t gain = 0;  // what leaving it out takes off the file, by the bound
    bool tooDeep = false;
  };
  std::vector<Candidate> candidates;
  for (const std::string& key : changed) {
    const auto it = written.find(key);
    if (it == written.end()) continue;
    const Weight w = weigh(it->second);
    Candidate c{key, entryMeasure(key, it->second), w.depth >= plistio::kMaxNestingDepth};
    if (const auto kept = lastWritten ? lastWritten->find(key) : Dictionary::const_iterator{};
        lastWritten && kept != lastWritten->end()) {
      const std::uint64_t keptMeasure = entryMeasure(key, kept->second);
      c.gain = bound == plistio::Bound::depth ? w.depth : c.gain > keptMeasure ? c.gain - keptMeasure : 0;
    }
    if (c.gain > 0 || c.tooDeep) candidates.push_back(std::move(c));
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.gain > b.gain; });
  std::vector<std::string> keys;
  std::uint64_t covered = 0;
  for (const Candidate& c : candidates) {
    if (bound == plistio::Bound::depth ? !c.tooDeep : covered >= excess) continue;
    keys.push_back(c.key);
    covered += c.gain;
  }
  return keys;
}

// The largest keys for a log line, with their weights.
std::string heaviestKeys(const std::vector<std::pair<std::string, Weight>>& weights) {
  std::string out;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const Weight& w = weights[i].second;
    out += (i ? ", " : "") + plistio::quoteForLog(weights[i].first) + " (" + std::to_string(w.bytes) + " bytes, " +
           std::to_string(w.objects) + " objects, " + std::to_string(w.depth) + " levels)";
  }
  return out;
}

// Keys for a log line: quoted, the first few and how many more.
std::string namedKeys(const std::vector<std::string>& keys) {
  constexpr std::size_t kNamed = 10;
  std::string out;
  for (std::size_t i = 0; i < keys.size() && i < kNamed; ++i) out += (i ? ", " : "") + plistio::quoteForLog(keys[i]);
  if (keys.size() > kNamed) out += " and " + std::to_string(keys.size() - kNamed) + " more";
  return out;
}

// The keys of `stored` whose values the file at `path` (just written from
// them) does not give back. A file that does not read at all is put down to
// the keys whose values alone would not read back either; when none would,
// the fault is the file's, not a value's: `wholeFile` is set.
std::vector<std::string> valuesNotReadBack(const std::string& path, const Dictionary& stored, bool& wholeFile) {
  const plistio::ReadLimits limits = settingsFileLimits();
  wholeFile = false;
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
  wholeFile = lost.empty();
  return lost;
}

// What a save did.
struct SaveOutcome {
  enum class Result {
    written,     // the file holds every value but those in `leftOut`
    notWritten,  // the file could not be written (`error` says why): tried again later
    refused,     // the file written would not read back for no changed value's sake: kept as it was
  } result = Result::notWritten;
  // What the file holds now (written).
  std::shared_ptr<const Dictionary> written;
  // The values left out, by key, as they are in memory.
  std::shared_ptr<Dictionary> leftOut = std::make_shared<Dictionary>();
  // Why the values not left out before were left out this time and what the
  // file keeps for them, one line each.
  std::vector<std::string> newlyLeftOut;
  std::string error;
};

// What the file at `shownPath` keeps for `keys`, left out of a save: the
// value it held for a key (`kept` holds it), or none.
std::string whatTheFileKeeps(const std::string& shownPath, const std::vector<std::string>& keys,
                             const Dictionary& kept) {
  std::vector<std::string> earlier, none;
  for (const std::string& key : keys) (kept.contains(key) ? earlier : none).push_back(key);
  std::string out = shownPath;
  if (!earlier.empty()) out += " keeps the values it held for " + namedKeys(earlier);
  if (!earlier.empty() && !none.empty()) out += " and";
  if (!none.empty()) out += " holds no value for " + namedKeys(none);
  return out + "; the values left out stay in memory until the app quits";
}

// Writes `values` as the file at `path`, never replacing it with one the
// store would not read back: the new file goes beside the old one and
// replaces it only when it is within the reader's bounds and reads back,
// through the same reader, as what was meant. What is left out is only ever
// a value changed since the last good write (`lastWritten`, what the file
// holds): one that takes the file beyond a bound (those that take it
// furthest first) or does not read back; the file keeps for its key what it
// held, and every value it holds is written back as it is. When the file is
// beyond a bound with every changed value left out, nothing is written. A
// value of `leftBefore` that is still the same is left out at once. An
// earlier value kept for a key left out that does not read back itself is
// dropped as well. `shownPath` names the file in what is said of it.
SaveOutcome writeLeavingOut(const std::string& path, const std::string& shownPath,
                            const std::shared_ptr<const Dictionary>& values,
                            const std::shared_ptr<const Dictionary>& lastWritten,
                            const std::shared_ptr<const Dictionary>& leftBefore) {
  SaveOutcome out;
  for (const auto& [key, value] : *leftBefore)
    if (const auto it = values->find(key); it != values->end() && it->second == value) out.leftOut->insert(*it);
  // The values the file does not hold as they are now, not left out yet.
  std::vector<std::string> changed;
  for (const auto& [key, value] : *values) {
    if (out.leftOut->contains(key)) continue;
    const auto kept = lastWritten ? lastWritten->find(key) : Dictionary::const_iterator{};
    if (!lastWritten || kept == lastWritten->end() || !(kept->second == value)) changed.push_back(key);
  }
  std::set<std::string> dropped;
  const Dictionary noneKept;
  const Dictionary& kept = lastWritten ? *lastWritten : noneKept;
  auto candidate = [&]() -> std::shared_ptr<const Dictionary> {
    if (out.leftOut->empty()) return values;
    // Built entry by entry: a value left out (a large one, often) is never copied.
    auto filtered = std::make_shared<Dictionary>();
    for (const auto& entry : *values) {
      if (!out.leftOut->contains(entry.first)) {
        filtered->emplace_hint(filtered->end(), entry);
        continue;
      }
      if (dropped.contains(entry.first)) continue;
      if (const auto earlier = kept.find(entry.first); earlier != kept.end())
        filtered->emplace_hint(filtered->end(), *earlier);
    }
    return filtered;
  };
  auto leaveOut = [&](const std::string& key) {
    out.leftOut->insert(*values->find(key));
    std::erase(changed, key);
  };
  const plistio::ReadLimits limits = settingsFileLimits();
  while (true) {
    const std::shared_ptr<const Dictionary> toWrite = candidate();
    const std::string bytes = plistio::toBinary(*toWrite);
    std::string error;
    const plistio::Bound bound = plistio::boundPassed(bytes, limits, error);
    if (bound != plistio::Bound::none) {
      const auto keys = bound == plistio::Bound::malformed
                            ? std::vector<std::string>{}
                            : keysBeyond(*toWrite, changed, lastWritten.get(), bound, bytes.size(), limits);
      if (keys.empty()) {
        out.result = SaveOutcome::Result::refused;
        out.error = "the file of " + std::to_string(bytes.size()) + " bytes would not read back (" + error +
                    ") even without the values changed since it was last written";
        return out;
      }
      for (const std::string& key : keys) leaveOut(key);
      out.newlyLeftOut.push_back("the values of " + namedKeys(keys) + ": the file of " + std::to_string(bytes.size()) +
                                 " bytes would not read back (" + error + "); the largest keys are " +
                                 heaviestKeys(heaviest(*toWrite, bound, 3)) + ". " +
                                 whatTheFileKeeps(shownPath, keys, kept));
      continue;
    }
    const auto aside = plistio::writeAside(path, bytes, out.error);
    if (!aside) {
      out.result = SaveOutcome::Result::notWritten;
      return out;
    }
    bool wholeFile = false;
    const std::vector<std::string> lost = valuesNotReadBack(*aside, *toWrite, wholeFile);
    if (!lost.empty() || wholeFile) {
      std::error_code ec;
      std::filesystem::remove(*aside, ec);
      // A changed value is left out; an earlier value kept for a key left
      // out is dropped; a value the file held as it is means the fault is
      // not the values'.
      std::vector<std::string> named;
      bool onlyValues = !wholeFile;
      for (const std::string& key : lost) {
        if (std::find(changed.begin(), changed.end(), key) != changed.end()) {
          leaveOut(key);
          named.push_back(key);
        } else if (!out.leftOut->contains(key) || !dropped.insert(key).second) {
          onlyValues = false;
        }
      }
      if (!onlyValues) {
        out.result = SaveOutcome::Result::refused;
        out.error = "the file written would not read back";
        return out;
      }
      if (!named.empty())
        out.newlyLeftOut.push_back("the values of " + namedKeys(named) + ": they would not read back as they were stored. " +
                                   whatTheFileKeeps(shownPath, named, kept));
      continue;
    }
    if (!plistio::moveIntoPlace(*aside, path, out.error)) {
      out.result = SaveOutcome::Result::notWritten;
      return out;
    }
    out.result = SaveOutcome::Result::written;
    out.written = toWrite;
    return out;
  }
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
      owner_(std::make_shared<Owner>()),
      values_(std::make_shared<const Dictionary>()),
      leftOut_(std::make_shared<const Dictionary>()) {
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
  ++generation_;
  changes_.clear();
  values_ = std::make_shared<const Dictionary>();
  lastWritten_ = values_;
  const std::string path = filePath();
  std::string error;
  plistio::ReadFailure failure = plistio::ReadFailure::unreadable;
  const auto resolved = resolvedHomePath(relativePath(), FinalLink::follow, error);
  std::vector<plistio::LeftOut> leftOut;
  if (resolved) {
    // A save of an earlier run that ended half way left its file beside this one.
    plistio::removeStaleTemporaries(resolved->string());
    if (auto dict = plistio::readDictionary(resolved->string(), error, failure, settingsFileLimits(), &leftOut)) {
      values_ = std::make_shared<const Dictionary>(std::move(*dict));
      lastWritten_ = values_;
      if (!leftOut.empty()) {
        constexpr std::size_t kNamed = 10;
        std::string named;
        for (std::size_t i = 0; i < leftOut.size() && i < kNamed; ++i)
          named += (i ? ", " : "") + leftOut[i].where + " (" + leftOut[i].why + ")";
        if (leftOut.size() > kNamed) named += " and " + std::to_string(leftOut.size() - kNamed) + " more";
        logInfo("Settings file " + path + " holds " + std::to_string(leftOut.size()) +
                (leftOut.size() == 1 ? " entry" : " entries") + " the domain " + domain_ +
                " cannot hold, left out: " + named + "; every other value was read");
      }
      return;
    }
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

const Value* UserDefaults::findLocked(const std::string& key) const {
  ensureLoaded();
  if (const auto change = changes_.find(key); change != changes_.end()) return change->second.value.get();
  const auto it = values_->find(key);
  return it == values_->end() ? nullptr : &it->second;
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

std::shared_ptr<const Dictionary> UserDefaults::fold() {
  std::shared_ptr<const Dictionary> base;
  std::vector<std::pair<std::string, std::shared_ptr<const Value>>> changes;
  std::uint64_t generation = 0, upTo = 0;
  {
    std::lock_guard lock(mutex_);
    base = values_;
    if (changes_.empty()) return base;
    generation = generation_;
    upTo = sequence_;
    changes.reserve(changes_.size());
    for (const auto& [key, change] : changes_) changes.emplace_back(key, change.value);
  }
  // The copy and the changes are made without the lock: the caller's thread
  // is the writer's, and readers and writers of the store go on meanwhile.
  auto merged = std::make_shared<Dictionary>(*base);
  for (auto& [key, value] : changes) {
    if (value)
      merged->insert_or_assign(key, *value);
    else
      merged->erase(key);
  }
  std::shared_ptr<const Dictionary> replaced;  // let go of after the lock, here on the writer
  std::lock_guard lock(mutex_);
  if (generation != generation_) return merged;
  replaced = std::exchange(values_, merged);
  std::erase_if(changes_, [upTo](const auto& entry) { return entry.second.sequence <= upTo; });
  return merged;
}

bool UserDefaults::save() {
  bool removeFile = false;
  std::shared_ptr<const Dictionary> lastWritten, leftBefore;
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
    // A store that is not loaded holds nothing to save: writing it would
    // put an empty domain over the file.
    if (!changed_ || !loaded_) return !unsavable_;
    changed_ = false;
    removeFile = removed_;
    lastWritten = lastWritten_;
    leftBefore = leftOut_;
  }
  const std::shared_ptr<const Dictionary> newest = fold();
  // The file is written without the store's lock: readers and writers of the
  // store go on meanwhile, and what they change is saved next time.
  SaveOutcome outcome;
  const auto path = resolvedHomePath(relativePath(), FinalLink::keep, outcome.error);
  if (path && removeFile) {
    std::error_code ec;
    std::filesystem::remove(*path, ec);
    if (ec) {
      outcome.error = ec.message();
    } else {
      outcome.result = SaveOutcome::Result::written;
      outcome.written = newest;
    }
  } else if (path) {
    outcome = writeLeavingOut(path->string(), filePath(), newest, lastWritten, leftBefore);
    if (outcome.result == SaveOutcome::Result::written) ++defaults_detail::gFilesWritten;
  }
  std::lock_guard lock(mutex_);
  switch (outcome.result) {
    case SaveOutcome::Result::written:
      for (const std::string& what : outcome.newlyLeftOut)
        logInfo("Settings of " + domain_ + " were saved without " + what);
      lastWritten_ = outcome.written;
      unsavable_ = !outcome.leftOut->empty();
      leftOut_ = std::move(outcome.leftOut);
      return !unsavable_;
    case SaveOutcome::Result::notWritten:
      logInfo("Settings of " + domain_ + " could not be written: " + outcome.error);
      // Still unsaved: the next save tries again.
      changed_ = true;
      return false;
    case SaveOutcome::Result::refused:
      // The last file that reads stays, and the values stay in memory for this session.
      logInfo("Settings of " + domain_ + " were not saved: " + outcome.error + ". " + filePath() +
              " keeps what it held and the values stay in memory until the app quits");
      unsavable_ = true;
      return false;
  }
  return false;
}

bool UserDefaults::objectExists(const std::string& key) const {
  {
    std::lock_guard lock(mutex_);
    if (findLocked(key)) return true;
  }
  return searchAfter_ && searchAfter_->objectExists(key);
}

std::optional<Value> UserDefaults::object(const std::string& key) const {
  {
    std::lock_guard lock(mutex_);
    if (const Value* value = findLocked(key)) return *value;
  }
  if (searchAfter_) return searchAfter_->object(key);
  return std::nullopt;
}

void UserDefaults::set(const std::string& key, Value value) {
  std::lock_guard lock(mutex_);
  const Value* now = findLocked(key);
  if (now && *now == value) return;
  changes_.insert_or_assign(key, Change{std::make_shared<const Value>(std::move(value)), ++sequence_});
  removed_ = false;
  changedLocked();
}

void UserDefaults::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (!findLocked(key)) return;
  changes_.insert_or_assign(key, Change{nullptr, ++sequence_});
  changedLocked();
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
  std::shared_ptr<const Dictionary> base;
  std::map<std::string, bool> changed;  // whether the key holds a value after its change
  {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    base = values_;
    for (const auto& [key, change] : changes_) changed.emplace(key, change.value != nullptr);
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

Dictionary UserDefaults::dictionaryRepresentation() const {
  std::shared_ptr<const Dictionary> base;
  std::vector<std::pair<std::string, std::shared_ptr<const Value>>> changes;
  {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    base = values_;
    for (const auto& [key, change] : changes_) changes.emplace_back(key, change.value);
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

void UserDefaults::removePersistentDomain() {
  std::shared_ptr<const Dictionary> replaced;  // let go of after the lock
  std::lock_guard lock(mutex_);
  loaded_ = true;
  fileKept_ = false;
  keptFileLogged_ = false;
  ++generation_;
  replaced = std::exchange(values_, std::make_shared<const Dictionary>());
  changes_.clear();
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
  // A change made while the save above ended is dropped with the rest: its
  // queued save finds nothing changed and writes nothing.
  changed_ = false;
  loaded_ = false;
  ++generation_;
  changes_.clear();
  values_ = std::make_shared<const Dictionary>();
  lastWritten_ = values_;
  leftOut_ = std::make_shared<const Dictionary>();
  saveQueued_ = false;
  removed_ = false;
  unsavable_ = false;
}

}  // namespace platform
