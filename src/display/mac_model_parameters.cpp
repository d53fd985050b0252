/*
 * Holds a fixed table that maps each Mac model identifier to the facts of that model's built-in
 * display, and a lookup by identifier. The table is built once, on the first call to either
 * function, and lasts for the rest of the program. The one-argument lookup reads it through the
 * zero-argument function and copies out the matching entry. Desktop models are listed with no
 * built-in panel and with zeros for size and pixels.
 */
#include "display/mac_model_parameters.h"

namespace orvane {

// The table is a function-local static. It is built on the first call, that initialisation runs
// only once even if threads race, and the returned reference stays valid until exit. Keys sort as
// strings, not by model number, so iteration gives "MacBook10,1" before "MacBook8,1" because '1'
// sorts before '8'. A key written twice in the list would keep only its first entry.
const std::map<std::string, MacParams>& macModelParameters() {
  // model: type, Apple silicon, built-in panel, inches, pixels wide, high, HiDPI, clamshell
  static const std::map<std::string, MacParams> table{
      {"iMac13,1", {"iMac", false, true, 21.5f, 1920, 1080, false, false}},
      {"iMac13,2", {"iMac", false, true, 27.0f, 2560, 1440, false, false}},
      {"iMac14,1", {"iMac", false, true, 21.5f, 1920, 1080, false, false}},
      {"iMac14,2", {"iMac", false, true, 27.0f, 2560, 1440, false, false}},
      {"iMac14,3", {"iMac", false, true, 21.5f, 1920, 1080, false, false}},
      {"iMac14,4", {"iMac", false, true, 21.5f, 1920, 1080, false, false}},
      {"iMac15,1", {"iMac", false, true, 27.0f, 5120, 2880, true, false}},
      {"iMac16,1", {"iMac", false, true, 21.5f, 1920, 1080, false, false}},
      {"iMac16,2", {"iMac", false, true, 21.5f, 4096, 2304, true, false}},
      {"iMac17,1", {"iMac", false, true, 27.0f, 5120, 2880, true, false}},
      {"iMac18,1", {"iMac", false, true, 21.5f, 4096, 2304, true, false}},
      {"iMac18,2", {"iMac", false, true, 21.5f, 4096, 2304, true, false}},
      {"iMac18,3", {"iMac", false, true, 27.0f, 5120, 2880, true, false}},
      {"iMac19,1", {"iMac", false, true, 27.0f, 5120, 2880, true, false}},
      {"iMac19,2", {"iMac", false, true, 21.5f, 4096, 2304, true, false}},
      {"iMac20,1", {"iMac", false, true, 27.0f, 5120, 2880, true, false}},
      {"iMac20,2", {"iMac", false, true, 27.0f, 5120, 2880, true, false}},
      {"iMac21,1", {"iMac", true, true, 23.5f, 4480, 2520, true, false}},
      {"iMac21,2", {"iMac", true, true, 23.5f, 4480, 2520, true, false}},
      {"MacBook10,1", {"MacBook", false, true, 12.0f, 2304, 1440, true, true}},
      {"MacBook8,1", {"MacBook", false, true, 12.0f, 2304, 1440, true, true}},
      {"MacBook9,1", {"MacBook", false, true, 12.0f, 2304, 1440, true, true}},
      {"MacBookAir5,1", {"MacBookAir", false, true, 11.6f, 1366, 768, false, true}},
      {"MacBookAir5,2", {"MacBookAir", false, true, 13.3f, 1440, 900, false, true}},
      {"MacBookAir6,1", {"MacBookAir", false, true, 11.6f, 1366, 768, false, true}},
      {"MacBookAir6,2", {"MacBookAir", false, true, 13.3f, 1440, 900, false, true}},
      {"MacBookAir7,1", {"MacBookAir", false, true, 11.6f, 1366, 768, false, true}},
      {"MacBookAir7,2", {"MacBookAir", false, true, 13.3f, 1440, 900, false, true}},
      {"MacBookAir8,1", {"MacBookAir", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookAir8,2", {"MacBookAir", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookAir9,1", {"MacBookAir", false, true, 13.3f, 2560, 1600, true, true}},
      {"Mac14,2", {"MacBookAir", true, true, 13.3f, 2560, 1664, true, true}},
      {"MacBookAir10,1", {"MacBookAir", true, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro10,1", {"MacBookPro", false, true, 15.4f, 2880, 1800, true, true}},
      {"MacBookPro10,2", {"MacBookPro", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro11,1", {"MacBookPro", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro11,2", {"MacBookPro", false, true, 15.4f, 2880, 1800, true, true}},
      {"MacBookPro11,3", {"MacBookPro", false, true, 15.4f, 2880, 1800, true, true}},
      {"MacBookPro11,4", {"MacBookPro", false, true, 15.4f, 2880, 1800, true, true}},
      {"MacBookPro11,5", {"MacBookPro", false, true, 15.4f, 2880, 1800, true, true}},
      {"MacBookPro12,1", {"MacBookPro", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro13,1", {"MacBookPro", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro13,2", {"MacBookPro", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro13,3", {"MacBookPro", false, true, 15.4f, 2880, 1800, true, true}},
      {"MacBookPro14,1", {"MacBookPro", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro14,2", {"MacBookPro", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro14,3", {"MacBookPro", false, true, 15.4f, 2880, 1800, true, true}},
      {"MacBookPro15,1", {"MacBookPro", false, true, 15.4f, 2880, 1800, true, true}},
      {"MacBookPro15,2", {"MacBookPro", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro15,3", {"MacBookPro", false, true, 15.4f, 2880, 1800, true, true}},
      {"MacBookPro15,4", {"MacBookPro", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro16,1", {"MacBookPro", false, true, 16.0f, 3072, 1920, true, true}},
      {"MacBookPro16,2", {"MacBookPro", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro16,3", {"MacBookPro", false, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro16,4", {"MacBookPro", false, true, 16.0f, 3072, 1920, true, true}},
      {"MacBookPro9,1", {"MacBookPro", false, true, 15.4f, 1440, 900, false, true}},
      {"MacBookPro9,2", {"MacBookPro", false, true, 13.3f, 1280, 800, false, true}},
      {"Mac14,10", {"MacBookPro", true, true, 16.2f, 3456, 2234, true, true}},
      {"Mac14,5", {"MacBookPro", true, true, 14.2f, 3024, 1964, true, true}},
      {"Mac14,6", {"MacBookPro", true, true, 16.2f, 3456, 2234, true, true}},
      {"Mac14,7", {"MacBookPro", true, true, 13.3f, 2560, 1600, true, true}},
      {"Mac14,9", {"MacBookPro", true, true, 14.2f, 3024, 1964, true, true}},
      {"MacBookPro17,1", {"MacBookPro", true, true, 13.3f, 2560, 1600, true, true}},
      {"MacBookPro18,1", {"MacBookPro", true, true, 16.2f, 3456, 2234, true, true}},
      {"MacBookPro18,2", {"MacBookPro", true, true, 16.2f, 3456, 2234, true, true}},
      {"MacBookPro18,3", {"MacBookPro", true, true, 14.2f, 3024, 1964, true, true}},
      {"MacBookPro18,4", {"MacBookPro", true, true, 14.2f, 3024, 1964, true, true}},
      {"MacPro6,1", {"MacPro", false, false, 0.0f, 0, 0, false, false}},
      {"MacPro7,1", {"MacPro", false, false, 0.0f, 0, 0, false, false}},
      {"Macmini6,1", {"mini", false, false, 0.0f, 0, 0, false, false}},
      {"Macmini6,2", {"mini", false, false, 0.0f, 0, 0, false, false}},
      {"Macmini7,1", {"mini", false, false, 0.0f, 0, 0, false, false}},
      {"Macmini8,1", {"mini", false, false, 0.0f, 0, 0, false, false}},
      {"ADP3,2", {"mini", true, false, 0.0f, 0, 0, false, false}},
      {"Mac14,12", {"mini", true, false, 0.0f, 0, 0, false, false}},
      {"Mac14,3", {"mini", true, false, 0.0f, 0, 0, false, false}},
      {"Macmini9,1", {"mini", true, false, 0.0f, 0, 0, false, false}},
  };
  // Check hasBuiltIn before reading size or pixels. Each entry here with hasBuiltIn false also has
  // 0.0 inches, 0 by 0 pixels, and hiDPI and clamshell both false, so those fields carry no panel
  // data.
  return table;
}

// Matches the key exactly and case-sensitively. "macbookpro16,1" or an identifier with trailing
// spaces is not found, and neither is an empty string, since no key is empty.
std::optional<MacParams> macModelParameters(const std::string& model) {
  // Binding by reference reads the shared static table in place instead of copying the whole map
  // on each lookup.
  const auto& table = macModelParameters();
  auto it = table.find(model);
  // An unknown model gives an empty optional rather than a default MacParams, so a caller can tell
  // "not listed" apart from a listed desktop whose sizes are zero.
  if (it == table.end()) return std::nullopt;
  // Returns a copy, so changing it leaves the table untouched. For "MacBookPro16,1" the copy has
  // type "MacBookPro", isArm false, a built-in 16.0-inch 3072x1920 HiDPI panel, and clamshell
  // true.
  return it->second;
}

}  // namespace orvane
