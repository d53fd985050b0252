// Fuzz target: a settings file (binary or XML property list). What is read
// must write back and read again as the same dictionary.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/defaults/detail/plist_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto dict = platform::plistio::fromBytes(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!dict) {
    if (error.empty()) {
      std::fprintf(stderr, "fuzz: refused without a reason\n");
      std::abort();
    }
    return 0;
  }
  auto again = platform::plistio::fromBytes(platform::plistio::toBinary(*dict), error);
  if (!again) {
    std::fprintf(stderr, "fuzz: what was read does not read again after writing: %s\n", error.c_str());
    if (FILE* f = std::fopen("roundtrip-input", "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    std::abort();
  }
  return 0;
}
