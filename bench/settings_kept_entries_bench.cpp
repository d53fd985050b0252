// The save of a settings file that keeps many entries the store does not
// read, as another tool wrote them: a binary file whose entries hold UIDs, and
// an XML one whose entries hold integers beyond 64 bits, 5,000 and 40,000 of
// them beside one value the app changes. Each save writes every kept entry
// back and reads the file back through the store's reader; what it costs
// grows with the file, not with the square of its kept entries.
//
// It fails when a save wrote no file, when the value changed last did not
// reach it, or when the file no longer keeps every entry as it held it.
#include <benchmark/benchmark.h>

#include <plist/plist.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/detail/plist_io.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/defaults.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"

using namespace platform;

namespace {

enum class Kind { binary, xml };

std::filesystem::path benchHome() {
  auto p = sim::processFolder("orvane-bench-kept-entries-home");
  std::filesystem::create_directories(p);
  return p;
}

// A binary file of `kept` UIDs and one integer, as libplist writes it.
std::string binaryFile(std::int64_t kept) {
  plist_t root = plist_new_dict();
  for (std::int64_t i = 0; i < kept; ++i)
    plist_dict_set_item(root, ("uid" + std::to_string(i)).c_str(), plist_new_uid(static_cast<uint64_t>(i)));
  plist_dict_set_item(root, "changed", plist_new_uint(0));
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  std::string out(bytes ? bytes : "", bytes ? length : 0);
  plist_to_bin_free(bytes);
  plist_free(root);
  return out;
}

// An XML file of `kept` integers beyond 64 bits and one within them.
std::string xmlFile(std::int64_t kept) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (std::int64_t i = 0; i < kept; ++i)
    out += "\t<key>big" + std::to_string(i) + "</key>\n\t<integer>1844674407370955161" + std::to_string(6 + i % 4) +
           "</integer>\n";
  return out + "\t<key>changed</key>\n\t<integer>0</integer>\n</dict>\n</plist>\n";
}

// The entries the file at `path` keeps unread; -1 when it does not read.
std::int64_t keptIn(const std::string& path) {
  const auto read = core_detail::plistio::readFile(path, {}, core_detail::plistio::Keep::unread);
  if (!read) return -1;
  return static_cast<std::int64_t>(read->kept.size());
}

// A change of one value, then the save of the whole file.
void BM_SaveKeepingEntries(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  const std::int64_t kept = state.range(1);
  sim::freshMachine({benchHome()});
  auto& store = UserDefaults::standard();
  const std::string path = store.filePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << (kind == Kind::binary ? binaryFile(kept) : xmlFile(kept));
  store.reload();
  if (store.integerForKey("changed") != 0 || keptIn(path) != kept) return state.SkipWithError("the file did not read");

  const auto writesBefore = sim::settingsFileWrites();
  std::int64_t n = 0;
  for (auto _ : state) {
    store.set("changed", Value(++n));
    benchmark::DoNotOptimize(store.synchronize());
  }
  if (sim::settingsFileWrites() - writesBefore != static_cast<std::uint64_t>(state.iterations()))
    return state.SkipWithError("a save wrote no file");
  if (keptIn(path) != kept) return state.SkipWithError("the file no longer keeps every entry");
  store.reload();
  if (store.integerForKey("changed") != n) return state.SkipWithError("the last value changed was not saved");
  state.counters["kept"] = static_cast<double>(kept);
  state.counters["per_entry"] =
      benchmark::Counter(static_cast<double>(kept) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveKeepingEntries)
    ->ArgNames({"xml", "kept"})
    ->ArgsProduct({{static_cast<int>(Kind::binary), static_cast<int>(Kind::xml)}, {5000, 40000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
