// Fuzz target: the settings store's round trip, two ways.
//
// The store's own: the input builds settings of every type the store holds
// (lists and dictionaries nested in each other, keys and text of arbitrary
// bytes, U+0000 included, any real number or date, integers above the signed
// 64-bit range, lists nested past the reader's depth) on top of a last good
// file, now and then with the file's bounds (its size, its objects) set just
// at, above or below what the settings take. The store saves them behind,
// and a fresh store on the same folder reads them back. Every value reads
// back as it was stored (text as its Unicode form: a malformed stretch is
// U+FFFD), but when the save left values out: then each value that does not
// read back is one the input changed, and the file keeps for its key what
// the last good file held (or nothing). A save whose settings fit every
// bound leaves nothing out, but a value the file cannot keep (nested too
// deep, or keys that are one key as Unicode).
//
// Another tool's: the input builds a binary settings file as another tool
// may write it (text in ASCII or UTF-16 form holding U+0000, integers of
// every width, the 16-byte form and above the signed range included, far
// dates, objects shared by several references, lists nested past the
// reader's depth, and entries the store cannot hold: UIDs, nulls, integers
// beyond 64 bits, keys that are not text, a key twice). A fresh store reads
// every value it can hold whole and leaves out the others, naming them, and
// holds no part of a value holding one; it saves with one more change, a
// fresh store reads them all back, and each entry of the root that holds
// what was left out is in the saved file as the tool wrote it.
//
// Either way nothing is ever left beside the file, and nothing is ever moved
// aside as corrupt.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/core/unicode_text.h"
#include "platform/core/detail/plist_io.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/defaults.h"
#include "platform/sim/executor.h"
#include "platform/sim/log.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"
#include "support/property_lists.h"

namespace {

using platform::Array;
using platform::Data;
using platform::Date;
using platform::Dictionary;
using platform::Value;
using platform::validUtf8;

constexpr const char* kDomain = "fuzz.settings";
// Lists and dictionaries nest this deep at most, but for the chains of lists
// made to pass the reader's depth: far inside the reader's bounds, so that a
// refusal always has a reason in the values themselves.
constexpr int kDeepest = 6;
constexpr std::size_t kReaderDepth = platform::core_detail::plistio::kMaxNestingDepth;

// The input read as the choices that build the settings; zeros once it runs out.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
  std::uint8_t byte() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }
  std::string bytes(std::size_t most) {
    const std::size_t length = std::min<std::size_t>(byte() % (most + 1), n_);
    std::string out(reinterpret_cast<const char*>(p_), length);
    p_ += length;
    n_ -= length;
    return out;
  }
  template <class T>
  T raw() {
    unsigned char b[sizeof(T)] = {};
    for (auto& c : b) c = byte();
    T v;
    std::memcpy(&v, b, sizeof v);
    return v;
  }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
};

// Lists nested `levels` deep around `inner`.
Value nestedLists(std::size_t levels, Value inner) {
  for (std::size_t i = 0; i < levels; ++i) inner = Value(Array{std::move(inner)});
  return inner;
}

// How many levels of lists and dictionaries `v` nests.
std::size_t levelsOf(const Value& v) {
  std::size_t deepest = 0;
  if (const auto* a = v.asArray())
    for (const auto& item : *a) deepest = std::max(deepest, levelsOf(item));
  if (const auto* d = v.asDictionary())
    for (const auto& [key, item] : *d) deepest = std::max(deepest, levelsOf(item));
  return v.isArray() || v.isDictionary() ? deepest + 1 : 0;
}

Value makeValue(Choices& in, int depth) {
  switch (in.byte() % (depth < kDeepest ? 13 : 11)) {
    case 0: return Value(in.byte() % 2 == 1);
    case 1: return Value(in.raw<std::int64_t>());
    case 2: return Value(in.raw<double>());
    case 3: return Value(in.bytes(24));
    case 4: {
      const std::string b = in.bytes(16);
      return Value(Data(b.begin(), b.end()));
    }
    case 5: return Value(Date{in.raw<double>()});
    // Dates near the reference date, to the millisecond, either side of it.
    case 6: return Value(Date{in.raw<std::int16_t>() / 1000.0});
    // Whole-second dates up to some 6,800 years either side: far past 32 bits.
    case 7: return Value(Date{in.raw<std::int32_t>() * 100.0});
    // Integers above the signed 64-bit range, 2^63 to 2^64-1.
    case 8: return Value(static_cast<unsigned long long>(in.raw<std::uint64_t>() | std::uint64_t{1} << 63));
    // Integers next to the edges of the signed range.
    case 9: {
      const auto step = static_cast<std::int64_t>(in.byte() % 4);
      return Value(in.byte() % 2 ? std::numeric_limits<std::int64_t>::max() - step
                                 : std::numeric_limits<std::int64_t>::min() + step);
    }
    // A chain of lists about as deep as the reader takes, a little less or more.
    case 10:
      if (depth == 1) return nestedLists(kReaderDepth - 4 + in.byte() % 8, Value(in.byte()));
      return Value(in.bytes(4));
    case 11: {
      Array list;
      for (int i = in.byte() % 5; i > 0; --i) list.push_back(makeValue(in, depth + 1));
      return Value(std::move(list));
    }
    default: {
      Dictionary dict;
      for (int i = in.byte() % 5; i > 0; --i) {
        std::string key = in.bytes(12);
        dict.insert_or_assign(std::move(key), makeValue(in, depth + 1));
      }
      return Value(std::move(dict));
    }
  }
}

bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Whether a dictionary inside `v` (at any depth) has two keys that are one
// key as Unicode: a file cannot keep both, so the value does not read back.
bool holdsKeysThatReadAsOne(const Value& v) {
  if (auto* a = v.asArray()) {
    for (auto& item : *a)
      if (holdsKeysThatReadAsOne(item)) return true;
    return false;
  }
  if (auto* dict = v.asDictionary()) {
    std::set<std::string> asUnicode;
    for (auto& [key, item] : *dict)
      if (!asUnicode.insert(validUtf8(key)).second || holdsKeysThatReadAsOne(item)) return true;
  }
  return false;
}

// Whether `read` is `stored` as the file keeps it: text as Unicode, every
// number and date as it was.
bool sameAsKept(const Value& read, const Value& stored) {
  if (auto* s = stored.asString()) return read.asString() && *read.asString() == validUtf8(*s);
  if (auto d = stored.asDate()) return read.asDate() && sameNumber(read.asDate()->seconds, d->seconds);
  if (auto r = stored.asReal()) return read.asReal() && sameNumber(*read.asReal(), *r);
  if (auto* a = stored.asArray()) {
    auto* b = read.asArray();
    if (!b || b->size() != a->size()) return false;
    for (std::size_t i = 0; i < a->size(); ++i)
      if (!sameAsKept((*b)[i], (*a)[i])) return false;
    return true;
  }
  if (auto* dict = stored.asDictionary()) {
    auto* readDict = read.asDictionary();
    if (!readDict) return false;
    std::set<std::string> keys;
    for (auto& [key, item] : *dict) {
      auto it = readDict->find(validUtf8(key));
      if (it == readDict->end() || !sameAsKept(it->second, item)) return false;
      keys.insert(it->first);
    }
    return keys.size() == readDict->size();
  }
  return read == stored;
}

[[noreturn]] void fail(const std::string& why, const std::uint8_t* data, std::size_t size) {
  std::fprintf(stderr, "fuzz: %s\n", why.c_str());
  if (FILE* f = std::fopen("roundtrip-input", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::abort();
}

// The last good file every input starts from.
const Dictionary& lastGood() {
  static const Dictionary good{{"ddcRestoreMode", Value(1)}, {"name", Value("\xC3\xA9t\xC3\xA9")}};
  return good;
}

// A fresh simulated Mac whose home is a scratch folder (in memory when the
// host has one), removed when the program ends.
const std::filesystem::path& settingsFolder() {
  static const std::filesystem::path folder = [] {
    platform::sim::freshMachine(
        {platform::sim::processFolder("orvane-fuzz-settings", platform::sim::TemporaryFolder::Storage::memory), true,
         false});
    return std::filesystem::path(platform::UserDefaults(kDomain).filePath()).parent_path();
  }();
  return folder;
}

// Whatever is beside the settings file but the file itself fails the input.
void nothingBeside(const std::filesystem::path& folder, const std::uint8_t* data, std::size_t size) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().filename() != std::string(kDomain) + ".plist")
      fail("left beside the settings file: " + entry.path().filename().string(), data, size);
}

// How many objects the reader makes of `v` (itself, its items, and a
// dictionary's keys).
std::uint64_t objectsIn(const Value& v) {
  std::uint64_t n = 1;
  if (const auto* a = v.asArray())
    for (const auto& item : *a) n += objectsIn(item);
  if (const auto* d = v.asDictionary())
    for (const auto& [key, item] : *d) n += 1 + objectsIn(item);
  return n;
}

// The bounds of the store's files for one input: as usual, or the size or
// the objects just at, above or below what `stored` takes, never below what
// the last good file needs.
platform::core_detail::plistio::ReadLimits boundsFor(std::uint8_t choice, const Dictionary& stored) {
  platform::core_detail::plistio::ReadLimits limits;
  const auto delta = static_cast<std::int64_t>(choice >> 2 & 7) - 3;
  auto near = [delta](std::uint64_t n, std::uint64_t floor) {
    return std::max<std::uint64_t>(floor, static_cast<std::uint64_t>(static_cast<std::int64_t>(n) + delta));
  };
  if (choice % 4 == 1) limits.maxFileBytes = near(platform::core_detail::plistio::toBinary(stored).size(), 128);
  if (choice % 4 == 2) limits.maxObjects = near(objectsIn(Value(stored)), 8);
  return limits;
}

// The store's own round trip.
void storeRoundTrip(Choices& in, int count, const std::string& path, const std::uint8_t* data, std::size_t size) {
  if (auto written = platform::core_detail::plistio::writeDictionary(path, lastGood()); !written)
    fail("the last good file: " + written.error(), data, size);
  Dictionary stored = lastGood();
  std::vector<std::pair<std::string, Value>> changes;
  std::set<std::string> changed;
  for (int i = count; i > 0; --i) {
    std::string key = in.bytes(16);
    Value value = makeValue(in, 1);
    changed.insert(key);
    stored.insert_or_assign(key, value);
    changes.emplace_back(std::move(key), std::move(value));
  }
  const auto limits = boundsFor(in.byte(), stored);
  platform::sim::setSettingsFileLimits(limits.maxFileBytes, limits.maxObjects);
  bool saved = false;
  {
    platform::UserDefaults store(kDomain);
    for (const auto& [key, value] : changes) store.set(key, value);
    // The save runs behind, as it does after every change.
    platform::sim::virtualClock().advance(platform::UserDefaults::kSaveDelaySeconds + 0.1);
    saved = store.synchronize();
  }
  // A value the file cannot keep: another key is the same as Unicode, its
  // value holds such keys, or it nests deeper than the reader takes.
  std::map<std::string, int> sharing;
  for (const auto& [key, value] : stored) ++sharing[validUtf8(key)];
  auto cannotKeep = [&](const std::string& key, const Value& value) {
    return sharing[validUtf8(key)] > 1 || holdsKeysThatReadAsOne(value) || levelsOf(value) + 1 > kReaderDepth;
  };
  bool anyCannotKeep = false;
  for (const auto& [key, value] : stored) anyCannotKeep = anyCannotKeep || cannotKeep(key, value);
  const bool fits =
      bool(platform::core_detail::plistio::withinBounds(platform::core_detail::plistio::toBinary(stored), limits));
  if (!saved && fits && !anyCannotKeep) fail("a save left out a value the file could keep", data, size);

  platform::UserDefaults fresh(kDomain);
  const Dictionary read = fresh.dictionaryRepresentation();
  platform::sim::setSettingsFileLimits(platform::core_detail::plistio::kMaxFileBytes,
                                       platform::core_detail::plistio::kMaxObjects);
  for (const auto& [key, value] : stored) {
    const auto it = read.find(validUtf8(key));
    if (it != read.end() && sameAsKept(it->second, value)) continue;
    if (saved) fail("a value did not read back as it was stored", data, size);
    if (!changed.contains(key)) fail("a value the file held was not written back as it was", data, size);
    if (sharing[validUtf8(key)] > 1 || holdsKeysThatReadAsOne(value)) continue;
    // Left out: the file keeps what it held for the key.
    const auto before = lastGood().find(key);
    if (before == lastGood().end() ? it != read.end() : it == read.end() || !sameAsKept(it->second, before->second))
      fail("a value left out of a save did not leave the file what it held for the key", data, size);
  }
  for (const auto& [key, value] : read)
    if (sharing.find(key) == sharing.end()) fail("the file holds a key that was never stored", data, size);
}

// A binary settings file as another tool writes it, with what the store
// must read of it.
class ToolFile {
 public:
  explicit ToolFile(Choices& in) : in_(in) {}

  std::string bytes(const Dictionary& values) {
    Dictionary expected;
    const auto root = dictionary(values, expected, 1);
    expected_ = std::move(expected);
    return builder_.bytes(root);
  }
  const Dictionary& expected() const { return expected_; }
  std::size_t leftOut() const { return leftOut_; }
  // Whether each entry of the root, in the file's order, holds what the
  // store leaves out (or its key is not text, or repeats one).
  const std::vector<bool>& keptAt() const { return keptAt_; }

 private:
  using Object = orvane_test::BinaryPlistBuilder::Object;

  // Text as the tool writes it: ASCII when it is, else UTF-16 (of its
  // Unicode form); now and then ASCII whatever it holds (other bytes read as U+FFFD).
  Object text(const std::string& t) {
    const bool ascii = std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || in_.byte() % 8 == 0) return builder_.ascii(t);
    return builder_.utf16(validUtf8(t));
  }

  // The object of `v` at `level` (the level a list or dictionary there
  // is at: the root's entries are at 2); `expected` is what the store reads
  // of it. A list or dictionary deeper than the reader takes is written
  // whole and read as nothing.
  Object value(const Value& v, std::optional<Value>& expected, std::size_t level) {
    auto& b = builder_;
    if (auto i = v.asInteger()) {
      expected = v;
      const auto u = static_cast<std::uint64_t>(*i);
      const unsigned fits = u <= 0xFF ? 1 : u <= 0xFFFF ? 2 : u <= 0xFFFFFFFFu ? 4 : 8;
      const unsigned wider[] = {fits, 8, 16};
      return b.integer(*i, *i < 0 ? (in_.byte() % 2 ? 8 : 16) : wider[in_.byte() % 3]);
    }
    if (auto u = v.asUnsigned()) {  // above the signed range: the 16-byte form only
      expected = v;
      return b.wideInteger(0, *u);
    }
    if (auto* s = v.asString()) {
      expected = Value(validUtf8(*s));
      return text(*s);
    }
    const bool tooDeep = level > kReaderDepth && (v.isArray() || v.isDictionary());
    if (tooDeep) ++leftOut_;
    if (auto* a = v.asArray()) {
      Array items;
      std::vector<Object> refs;
      for (const auto& item : *a) {
        std::optional<Value> e;
        refs.push_back(maybeHeldNot(item, e, level + 1));
        if (e) items.push_back(std::move(*e));
      }
      if (!tooDeep) expected = Value(std::move(items));
      return nesting(b.array(refs), refs);
    }
    if (auto* d = v.asDictionary()) {
      Dictionary e;
      const auto o = dictionary(*d, e, level);  // its levels noted there
      if (!tooDeep) expected = Value(std::move(e));
      return o;
    }
    expected = v;
    if (auto flag = v.asBool()) return b.boolean(*flag);
    if (auto r = v.asReal()) return b.real(*r);
    if (auto date = v.asDate()) return b.date(date->seconds);
    const Data& data = *v.asData();
    return b.data(std::string(data.begin(), data.end()));
  }

  // Now and then an object the store cannot hold (a UID, a null, an integer
  // beyond 64 bits) in the place of `v`, or the object of a value before it
  // again where it is read whole.
  Object maybeHeldNot(const Value& v, std::optional<Value>& expected, std::size_t level) {
    switch (in_.byte() % 16) {
      case 0:
        ++leftOut_;
        return builder_.uid(in_.byte());
      case 1:
        ++leftOut_;
        return builder_.null();
      case 2:
        if (previous_ && level + previous_->levels <= kReaderDepth + 1 && previous_->objects <= kMostUsedAgain) {
          expected = previous_->expected;
          leftOut_ += previous_->leftOut;  // named again where it is used again
          return previous_->object;
        }
        break;
      case 3:
        ++leftOut_;
        return builder_.wideInteger(1 + in_.byte(), in_.raw<std::uint64_t>());
      default:
        break;
    }
    const std::size_t before = leftOut_;
    const Object o = value(v, expected, level);
    const std::size_t levels = levels_[o];
    if (expected && level + levels <= kReaderDepth + 1)
      previous_ = Previous{o, *expected, levels, objectsOf(o), leftOut_ - before};
    return o;
  }

  // A dictionary at `level` whose entries' values are at the next. At the
  // root (level 1), a value holding what is left out is not held at all.
  Object dictionary(const Dictionary& d, Dictionary& expected, std::size_t level) {
    std::vector<std::pair<Object, Object>> entries;
    std::vector<std::string> partlyRead;
    std::map<std::string, std::size_t> firstAt;  // each key's first entry, as the reader reads keys
    for (const auto& [key, item] : d) {
      std::optional<Value> e;
      const std::size_t before = leftOut_;
      const Object valueObject = maybeHeldNot(item, e, level + 1);
      const bool inside = leftOut_ != before;
      if (in_.byte() % 16 == 0) {
        // A key that is not text.
        ++leftOut_;
        entries.emplace_back(builder_.integer(7, 1), valueObject);
        if (level == 1) keptAt_.push_back(true);
        continue;
      }
      entries.emplace_back(text(key), valueObject);
      // Of two keys that read as one, a list or dictionary inside a value
      // holds the first; the root holds neither, and keeps both unread.
      const auto [first, once] = firstAt.try_emplace(validUtf8(key), keptAt_.size());
      const bool twice = !once;
      if (twice) ++leftOut_;
      if (!twice && e) expected.emplace(validUtf8(key), std::move(*e));
      if (level != 1) continue;
      keptAt_.push_back(inside || twice);
      if (twice) {
        keptAt_[first->second] = true;
        partlyRead.push_back(validUtf8(key));
      }
      if (inside && e && !twice) partlyRead.push_back(validUtf8(key));
    }
    for (const std::string& key : partlyRead) expected.erase(key);
    std::vector<Object> values;
    for (const auto& entry : entries) values.push_back(entry.second);
    return nesting(builder_.dictionary(entries), values, entries.size());
  }

  // Notes how many levels the container `o` of `contents` nests, and how
  // many objects it expands to, as the file holds it (a value used again in
  // it counts with its own).
  // `keys` is a dictionary's number of keys.
  Object nesting(Object o, const std::vector<Object>& contents, std::size_t keys = 0) {
    std::size_t deepest = 0;
    std::uint64_t objects = 1 + keys;
    for (Object c : contents) {
      deepest = std::max(deepest, levels_[c]);
      objects += objectsOf(c);
    }
    levels_[o] = deepest + 1;
    objects_[o] = objects;
    return o;
  }
  std::uint64_t objectsOf(Object o) const {
    const auto it = objects_.find(o);
    return it == objects_.end() ? 1 : it->second;
  }

  // A value written before, read whole wherever it is used again.
  struct Previous {
    Object object;
    Value expected;
    std::size_t levels;
    std::uint64_t objects;
    std::size_t leftOut;  // what is left out of it
  };
  // A value is used again only when it expands to this many objects at
  // most: every use takes a byte of the input, so what is read stays far
  // inside the reader's bound of objects.
  static constexpr std::uint64_t kMostUsedAgain = 100;

  Choices& in_;
  orvane_test::BinaryPlistBuilder builder_;
  Dictionary expected_;
  std::size_t leftOut_ = 0;
  std::vector<bool> keptAt_;
  std::optional<Previous> previous_;
  std::map<Object, std::size_t> levels_;     // each container's levels; none for another object
  std::map<Object, std::uint64_t> objects_;  // the objects each container expands to; one for another object
};

std::string fileBytesAt(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

bool logged(std::size_t mark, const std::string& text) {
  for (const auto& m : platform::sim::logSince(mark))
    if (m.find(text) != std::string::npos) return true;
  return false;
}

// Another tool's file, read, saved and read again.
void anotherToolsFile(Choices& in, int count, const std::string& path, const std::uint8_t* data, std::size_t size) {
  Dictionary values;
  for (int i = count; i > 0; --i) {
    std::string key = in.bytes(16);
    values.insert_or_assign(std::move(key), makeValue(in, 1));
  }
  ToolFile file(in);
  const std::string bytes = file.bytes(values);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  } else {
    fail("the tool's file could not be written", data, size);
  }
  const std::size_t mark = platform::sim::logMark();
  {
    platform::UserDefaults store(kDomain);
    const Dictionary read = store.dictionaryRepresentation();
    if (!sameAsKept(Value(read), Value(file.expected())))
      fail("a value of another tool's file was not read as it holds it", data, size);
    if ((file.leftOut() > 0) != logged(mark, "cannot hold, left out"))
      fail("what was left out of another tool's file was not named (or was, with nothing left out)", data, size);
    const bool anyKept = std::find(file.keptAt().begin(), file.keptAt().end(), true) != file.keptAt().end();
    if (anyKept != logged(mark, "kept on disk as the file holds"))
      fail("what another tool's file keeps unread was not named (or was, with nothing kept)", data, size);
    store.set("fuzzAfter", Value(1));
    if (!store.synchronize()) fail("what was read of another tool's file could not be saved", data, size);
  }
  // Each entry kept unread is in the file as the tool wrote it, but under
  // the key the store wrote.
  const auto before = orvane_test::binaryPlistRoot(bytes);
  auto after = orvane_test::binaryPlistRoot(fileBytesAt(path));
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!file.keptAt().at(i) || before[i].asciiKey == "fuzzAfter") continue;
    const auto it = std::find(after.begin(), after.end(), before[i]);
    if (it == after.end()) fail("an entry another tool wrote did not come back from the file unchanged", data, size);
    after.erase(it);
  }
  platform::UserDefaults fresh(kDomain);
  Dictionary expected = file.expected();
  expected.insert_or_assign("fuzzAfter", Value(1));
  if (!sameAsKept(Value(fresh.dictionaryRepresentation()), Value(expected)))
    fail("what was read of another tool's file did not read back after a save", data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& folder = settingsFolder();
  const std::string path = (folder / (std::string(kDomain) + ".plist")).string();
  Choices in(data, size);
  // The first byte: whose file (its high bit) and how many settings.
  const std::uint8_t first = in.byte();
  if (first & 0x80)
    anotherToolsFile(in, first % 8, path, data, size);
  else
    storeRoundTrip(in, first % 8, path, data, size);
  nothingBeside(folder, data, size);
  return 0;
}
