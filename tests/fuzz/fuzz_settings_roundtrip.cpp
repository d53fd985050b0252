// Fuzz target: the settings store's round trip. The input builds settings of
// every type the store holds (lists and dictionaries nested in each other,
// keys and text of arbitrary bytes, any real number or date) on top of a last
// good file; the store saves them behind, and a fresh store on the same folder
// reads them back. Either every value reads back as it was stored (text as
// its Unicode form: a malformed stretch is U+FFFD), or the save was refused,
// for a value the file cannot keep, and the last good file reads back whole.
// Nothing is ever left beside the file, and nothing is ever moved aside as
// corrupt.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <unistd.h>

#include "platform/core/detail/unicode_text.h"
#include "platform/core/paths.h"
#include "platform/defaults/detail/plist_io.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/executor.h"
#include "platform/sim/reset.h"

namespace {

using platform::Array;
using platform::Data;
using platform::Date;
using platform::Dictionary;
using platform::Value;
using platform::detail::validUtf8;

constexpr const char* kDomain = "fuzz.settings";
// Lists and dictionaries nest this deep at most: far inside the reader's
// bounds, so that a refusal always has a reason in the values themselves.
constexpr int kDeepest = 6;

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

Value makeValue(Choices& in, int depth) {
  switch (in.byte() % (depth < kDeepest ? 9 : 7)) {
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
    case 7: {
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

double keptDate(double seconds) {
  if (std::isnan(seconds)) return 0.0;
  return std::clamp(seconds, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                    static_cast<double>(std::numeric_limits<std::int32_t>::max()));
}

bool holdsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Whether a file may fail to keep `v`: text or a key with a NUL (the format's
// writer ends text there), two keys of a dictionary that are one key as
// Unicode, or a date within the second before the reference date (its reader
// loses the sign).
bool mayBeRefused(const Value& v) {
  if (auto* s = v.asString()) return holdsNul(*s);
  if (auto d = v.asDate()) {
    const double kept = keptDate(d->seconds);
    return kept > -1.0 && kept < 0.0;
  }
  if (auto* a = v.asArray()) {
    for (auto& item : *a)
      if (mayBeRefused(item)) return true;
    return false;
  }
  if (auto* dict = v.asDictionary()) {
    std::set<std::string> asUnicode;
    for (auto& [key, item] : *dict)
      if (holdsNul(key) || !asUnicode.insert(validUtf8(key)).second || mayBeRefused(item)) return true;
  }
  return false;
}

// Whether `read` is `stored` as the file keeps it: text as Unicode, a date
// to its microsecond (the format keeps no finer) within the format's range.
bool sameAsKept(const Value& read, const Value& stored) {
  if (auto* s = stored.asString()) return read.asString() && *read.asString() == validUtf8(*s);
  if (auto d = stored.asDate())
    return read.asDate() && std::fabs(read.asDate()->seconds - keptDate(d->seconds)) <= 2e-6;
  if (auto r = stored.asReal())
    return read.asReal() && (*read.asReal() == *r || (std::isnan(*read.asReal()) && std::isnan(*r)));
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
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    const auto base = std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    const auto home = base / ("orvane-fuzz-settings-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home, ec);
    std::filesystem::create_directories(home, ec);
    platform::sim::freshMachine({home, true, false});
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(platform::homeDirectory(), ignored);
    });
    return std::filesystem::path(platform::UserDefaults(kDomain).filePath()).parent_path();
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& folder = settingsFolder();
  const std::string path = (folder / (std::string(kDomain) + ".plist")).string();
  std::string error;
  if (!platform::plistio::writeDictionary(path, lastGood(), error)) fail("the last good file: " + error, data, size);

  // The settings, on top of what the last good file holds.
  Choices in(data, size);
  Dictionary stored = lastGood();
  bool saved = false;
  {
    platform::UserDefaults store(kDomain);
    for (int i = in.byte() % 8; i > 0; --i) {
      std::string key = in.bytes(16);
      Value value = makeValue(in, 1);
      store.set(key, value);
      stored.insert_or_assign(std::move(key), std::move(value));
    }
    // The save runs behind, as it does after every change.
    platform::sim::virtualClock().advance(platform::UserDefaults::kSaveDelaySeconds + 0.1);
    saved = store.synchronize();
  }
  if (!saved && !mayBeRefused(Value(stored))) fail("a save was refused that the file could keep", data, size);

  platform::UserDefaults fresh(kDomain);
  const Dictionary read = fresh.dictionaryRepresentation();
  if (saved && !sameAsKept(Value(read), Value(stored))) fail("a value did not read back as it was stored", data, size);
  if (!saved && read != lastGood()) fail("the last good file did not read back whole after a refused save", data, size);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().filename() != std::string(kDomain) + ".plist")
      fail("left beside the settings file: " + entry.path().filename().string(), data, size);
  return 0;
}
