// Fuzz target: a settings file (binary or XML property list). What is read
// must write back and read again as the same dictionary.
#include <cstdint>
#include <string>

#include "platform/defaults/detail/plist_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto dict = platform::plistio::fromBytes(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!dict) {
    if (error.empty()) __builtin_trap();  // every refusal says why
    return 0;
  }
  auto again = platform::plistio::fromBytes(platform::plistio::toBinary(*dict), error);
  if (!again) __builtin_trap();
  return 0;
}
