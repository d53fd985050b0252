// Fuzz target: a settings file (binary or XML property list). What is read
// must write back and read again as the same dictionary, with nothing left
// out the second time: the store writes only what it can read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/defaults/detail/plist_io.h"

namespace {

[[noreturn]] void fail(const char* why, const std::string& detail, const std::uint8_t* data, std::size_t size) {
  std::fprintf(stderr, "fuzz: %s%s\n", why, detail.c_str());
  if (FILE* f = std::fopen("roundtrip-input", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace plistio = platform::plistio;
  std::string error;
  std::vector<plistio::LeftOut> leftOut;
  auto dict = plistio::fromBytes(std::string(reinterpret_cast<const char*>(data), size), error, {}, &leftOut);
  if (!dict) {
    if (error.empty()) fail("refused without a reason", "", data, size);
    return 0;
  }
  for (const auto& entry : leftOut)
    if (entry.where.empty() || entry.why.empty()) fail("an entry was left out without saying where or why", "", data, size);
  std::vector<plistio::LeftOut> leftOutAgain;
  auto again = plistio::fromBytes(plistio::toBinary(*dict), error, {}, &leftOutAgain);
  if (!again) fail("what was read does not read again after writing: ", error, data, size);
  if (!leftOutAgain.empty()) fail("what was written holds an entry the reader leaves out: ", leftOutAgain[0].where, data, size);
  if (!plistio::readsBackAs(platform::Value(*again), platform::Value(*dict)))
    fail("what was read does not read again as the same values", "", data, size);
  return 0;
}
