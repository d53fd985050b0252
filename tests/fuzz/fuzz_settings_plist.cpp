// Fuzz target: a settings file (binary or XML property list). What is read
// whole, written back with the entries kept unread, must read again as the
// same dictionary, each kept entry kept again as it was (or, within the
// bounds now, read whole), and nothing else left out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/detail/plist_io.h"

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
  namespace plistio = platform::core_detail::plistio;
  auto read = plistio::fromBytes(std::string(reinterpret_cast<const char*>(data), size), {}, plistio::Keep::unread);
  if (!read) {
    if (read.error().empty()) fail("refused without a reason", "", data, size);
    return 0;
  }
  auto& [dict, leftOut, kept] = *read;
  for (const auto& entry : leftOut)
    if (entry.where.empty() || entry.why.empty()) fail("an entry was left out without saying where or why", "", data, size);
  if (!kept.empty() && leftOut.empty()) fail("an entry was kept unread with nothing left out", "", data, size);
  plistio::removePartlyRead(dict, kept);
  auto readAgain = plistio::fromBytes(plistio::fileBytes(dict, kept), {}, plistio::Keep::unread);
  if (!readAgain) fail("what was read does not read again after writing: ", readAgain.error(), data, size);
  auto& [again, leftOutAgain, keptAgain] = *readAgain;
  if (kept.empty() && !leftOutAgain.empty())
    fail("what was written holds an entry the reader leaves out: ", leftOutAgain[0].where, data, size);
  plistio::removePartlyRead(again, keptAgain);
  platform::Dictionary wholeNow;
  for (const auto& entry : kept)
    if (entry.key && !dict.contains(*entry.key))
      if (const auto it = again.find(*entry.key); it != again.end()) wholeNow.insert(wholeNow.end(), again.extract(it));
  if (!plistio::keptNotReadBack(kept, keptAgain, wholeNow).empty())
    fail("an entry kept unread does not read again as it was", "", data, size);
  if (!plistio::readsBackAs(platform::Value(again), platform::Value(dict)))
    fail("what was read does not read again as the same values", "", data, size);
  return 0;
}
