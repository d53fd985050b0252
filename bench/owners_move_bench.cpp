// An administrator's `mv` of a folder whose files each have an owner in the
// simulated file system's table, 1,000 and 4,000 of them, to and fro: the
// owners go with their files, and the table is saved once a move. What a
// move costs grows with the folder, not with its square.
//
// It fails when a move was refused, or when the table saved does not give
// every file its owner at the files' new place, and no other.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/detail/plist_io.h"
#include "platform/core/paths.h"
#include "platform/sim/reset.h"
#include "platform/sim/services.h"
#include "platform/sim/temporary_folder.h"
#include "platform/system/apple_script.h"

using namespace platform;

namespace {

const std::string kFolder = "/Library/Displays/Contents/Resources/Overrides";
const std::string kMoved = "/Library/Displays/Contents/Resources/Overrides-moved";

// The path of the `i`-th file of the folder at `folder`.
std::string fileIn(const std::string& folder, std::int64_t i) {
  return folder + "/DisplayVendorID-" + std::to_string(i / 64) + "/DisplayProductID-" + std::to_string(i);
}

// The administrator's script `command`, carried out: whether it was.
bool runAsAdmin(const std::string& command) {
  sim::queueCredentialAnswer(true);
  const auto script = AppleScript::compile("do shell script \"" + command + "\" with administrator privileges");
  return script && !script->execute();
}

// Whether the table saved gives each of the `files` files under `folder` its
// owner, and names nothing else; and the run reads them so.
bool ownersUnder(const std::string& folder, std::int64_t files) {
  const auto table = core_detail::plistio::readDictionary(hostPath("/.owners.plist").string());
  if (!table || table->size() != static_cast<std::size_t>(files)) return false;
  const Value admin("root:wheel");
  for (std::int64_t i = 0; i < files; ++i) {
    const auto it = table->find(fileIn(folder, i));
    if (it == table->end() || it->second != admin) return false;
  }
  return sim::adminFileOwner(fileIn(folder, 0)) == "root:wheel" &&
         sim::adminFileOwner(fileIn(folder, files - 1)) == "root:wheel";
}

void BM_MoveOwnedFolder(benchmark::State& state) {
  const std::int64_t files = state.range(0);
  const auto home = sim::processFolder("orvane-bench-owners-move-home");
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  sim::freshMachine({home});
  // The files, and a table that gives each of them to the administrator, as
  // an installer's chowns left it.
  Dictionary owners;
  for (std::int64_t i = 0; i < files; ++i) {
    const std::string file = fileIn(kFolder, i);
    std::filesystem::create_directories(hostPath(file).parent_path());
    std::ofstream(hostPath(file)) << "override";
    owners[file] = Value("root:wheel");
  }
  std::ofstream(hostPath("/.owners.plist"), std::ios::binary) << core_detail::plistio::toBinary(owners);
  if (!ownersUnder(kFolder, files)) return state.SkipWithError("the table did not read");

  bool there = false;
  for (auto _ : state) {
    if (!runAsAdmin(there ? "mv '" + kMoved + "' '" + kFolder + "'" : "mv '" + kFolder + "' '" + kMoved + "'"))
      return state.SkipWithError("a move was refused");
    there = !there;
  }
  if (!ownersUnder(there ? kMoved : kFolder, files))
    return state.SkipWithError("the owners did not go with their files");
  state.counters["files"] = static_cast<double>(files);
  state.counters["per_file"] = benchmark::Counter(static_cast<double>(files) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveOwnedFolder)->ArgName("files")->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
