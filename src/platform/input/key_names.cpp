// The names of keys, media keys and modifier keys that the person's keyboard
// (the console, the tests) uses, and their codes.
#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

#include "platform/input/detail/shortcut_keys.h"
#include "platform/input/shortcuts.h"
#include "platform/sim/input.h"

namespace platform::sim {
namespace {

// Lowercases each byte through unsigned char, so bytes above 127 never reach std::tolower as
// negative values. Key names and modifier words are matched case-insensitively through it.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Built once, on the first call. Names are stored lowercase, so every lookup must lower its input
// first. Each code appears under exactly one name, which lets keyNameForCode stop at its first
// match.
const std::map<std::string, std::uint16_t>& keyCodes() {
  static const std::map<std::string, std::uint16_t> codes = [] {
    std::map<std::string, std::uint16_t> m = {
        {"a", 0},      {"s", 1},        {"d", 2},      {"f", 3},       {"h", 4},       {"g", 5},     {"z", 6},
        {"x", 7},      {"c", 8},        {"v", 9},      {"b", 11},      {"q", 12},      {"w", 13},    {"e", 14},
        {"r", 15},     {"y", 16},       {"t", 17},     {"1", 18},      {"2", 19},      {"3", 20},    {"4", 21},
        {"6", 22},     {"5", 23},       {"9", 25},     {"7", 26},      {"8", 28},      {"0", 29},    {"o", 31},
        {"u", 32},     {"i", 34},       {"p", 35},     {"return", 36}, {"l", 37},      {"j", 38},    {"k", 40},
        {"n", 45},     {"m", 46},       {"tab", 48},   {"space", 49},  {"delete", 51}, {"escape", 53},
        {"f17", 64},   {"f18", 79},     {"f19", 80},   {"f20", 90},    {"f5", 96},     {"f6", 97},   {"f7", 98},
        {"f3", 99},    {"f8", 100},     {"f9", 101},   {"f11", 103},   {"f13", 105},   {"f16", 106}, {"f14", 107},
        {"f10", 109},  {"f12", 111},    {"f15", 113},  {"f4", 118},    {"f2", 120},    {"f1", 122},  {"left", 123},
        {"right", 124}, {"down", 125},  {"up", 126},
    };
    return m;
  }();
  return codes;
}

// Unlike key names, these camelCase names are matched exactly as written. "VolumeUp" finds
// nothing.
const std::map<std::string, int>& mediaKeys() {
  static const std::map<std::string, int> keys = {
      {"volumeUp", SystemKeyType::soundUp},
      {"volumeDown", SystemKeyType::soundDown},
      {"brightnessUp", SystemKeyType::brightnessUp},
      {"brightnessDown", SystemKeyType::brightnessDown},
      {"capsLock", SystemKeyType::capsLock},
      {"help", SystemKeyType::help},
      {"power", SystemKeyType::power},
      {"mute", SystemKeyType::mute},
      {"upArrow", SystemKeyType::upArrow},
      {"downArrow", SystemKeyType::downArrow},
      {"numLock", SystemKeyType::numLock},
      {"contrastUp", SystemKeyType::contrastUp},
      {"contrastDown", SystemKeyType::contrastDown},
      {"launchPanel", SystemKeyType::launchPanel},
      {"eject", SystemKeyType::eject},
      {"videoMirror", SystemKeyType::videoMirror},
      {"play", SystemKeyType::play},
      {"next", SystemKeyType::next},
      {"previous", SystemKeyType::previous},
      {"fast", SystemKeyType::fast},
      {"rewind", SystemKeyType::rewind},
      {"illuminationUp", SystemKeyType::illuminationUp},
      {"illuminationDown", SystemKeyType::illuminationDown},
      {"illuminationToggle", SystemKeyType::illuminationToggle},
  };
  return keys;
}

}  // namespace

// Known names map straight to their code. Any other key can be given as "code" plus one to three
// digits. For example, "Code144" is lowered to "code144", its digits parse to 144, and 144 ≤ 0xFF
// is returned. "code256" and "code1000" give nothing; the length cap keeps std::stoi within int
// range.
std::optional<std::uint16_t> keyCodeForName(const std::string& name) {
  const std::string key = lower(name);
  auto it = keyCodes().find(key);
  if (it != keyCodes().end()) return it->second;
  // Any other key by its virtual key code: "code144".
  if (key.size() > 4 && key.starts_with("code") &&
      std::all_of(key.begin() + 4, key.end(), [](unsigned char c) { return std::isdigit(c); }) && key.size() <= 7) {
    const int code = std::stoi(key.substr(4));
    if (code <= 0xFF) return static_cast<std::uint16_t>(code);
  }
  return std::nullopt;
}

// Gives the inverse of keyCodeForName's names, and its output parses back through keyCodeForName.
// For example, 122 gives "f1", shown as "F1", 0 gives "a", and 36 gives "Return". An unlisted code
// such as 144 gives "code144".
std::string keyNameForCode(std::uint16_t keyCode) {
  for (auto& [name, code] : keyCodes()) {
    if (code != keyCode) continue;
    // Letters and digits as they are; function keys and named keys capitalised.
    std::string shown = name;
    if (shown.size() > 1) shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    return shown;
  }
  return "code" + std::to_string(keyCode);
}

// Sorts on a tuple of (group, number, name). Function keys are ranked by their numeric value, so
// f2 precedes f10, where plain string order would put f10 first. The single letter "f" has length
// 1, so it falls in the letter group.
std::vector<std::string> keyNames() {
  // The function keys by number, single letters, single digits, then the named keys by code.
  auto order = [](const std::pair<std::string, std::uint16_t>& key) {
    const std::string& name = key.first;
    if (name.size() > 1 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1])))
      return std::make_tuple(0, std::stoi(name.substr(1)), name);
    if (name.size() == 1) return std::make_tuple(std::isdigit(static_cast<unsigned char>(name[0])) ? 2 : 1, 0, name);
    return std::make_tuple(3, static_cast<int>(key.second), name);
  };
  std::vector<std::pair<std::string, std::uint16_t>> keys(keyCodes().begin(), keyCodes().end());
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
  std::vector<std::string> names;
  // Names are taken again through keyNameForCode so the list shows the same capitalisation as
  // single lookups.
  for (const auto& [name, code] : keys) names.push_back(keyNameForCode(code));
  return names;
}

std::optional<int> mediaKeyTypeForName(const std::string& name) {
  auto it = mediaKeys().find(name);
  if (it == mediaKeys().end()) return std::nullopt;
  return it->second;
}

// Pairs are ordered by type number, so volumeUp (0) comes first and illuminationToggle (23) last.
// The map alone would give alphabetical order.
std::vector<std::string> mediaKeyNames() {
  std::vector<std::pair<int, std::string>> byType;
  for (auto& [name, type] : mediaKeys()) byType.emplace_back(type, name);
  std::sort(byType.begin(), byType.end());
  std::vector<std::string> out;
  for (auto& [type, name] : byType) out.push_back(name);
  return out;
}

// Splits on '+' and requires every piece, lowercased, to be a known word. For example, "Cmd+Shift"
// gives command|shift. An empty string, a doubled or trailing '+', or any unknown word yields
// nothing. A repeated modifier such as "cmd+command" sets the bit only once.
std::optional<std::uint64_t> modifierFlagsForNames(const std::string& plusJoined) {
  static const std::map<std::string, std::uint64_t> flags = {
      {"shift", ModifierFlag::shift},     {"control", ModifierFlag::control}, {"ctrl", ModifierFlag::control},
      {"option", ModifierFlag::option},   {"alt", ModifierFlag::option},      {"command", ModifierFlag::command},
      {"cmd", ModifierFlag::command},     {"fn", ModifierFlag::function},     {"capslock", ModifierFlag::capsLock},
  };
  std::uint64_t out = 0;
  std::size_t start = 0;
  while (true) {
    const auto end = plusJoined.find('+', start);
    const std::string word = lower(plusJoined.substr(start, end == std::string::npos ? std::string::npos : end - start));
    auto it = flags.find(word);
    if (it == flags.end()) return std::nullopt;
    out |= it->second;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

int carbonModifiersForFlags(std::uint64_t flags) { return input_detail::carbonModifiers(flags); }

}  // namespace platform::sim

namespace platform::input_detail {

// Built once from the key table. Single characters and names starting with 'f' are fully
// uppercased, so "a" becomes "A" and "f12" becomes "F12". Each named key (return, tab, space,
// delete, escape, arrows) is then replaced by its own label below. Codes not in the table show as
// "Key 144".
std::string keyDisplayName(std::uint16_t keyCode) {
  static const std::map<std::uint16_t, std::string> names = [] {
    std::map<std::uint16_t, std::string> m;
    for (auto& [name, code] : sim::keyCodes()) {
      std::string shown = name;
      if (shown.size() == 1 || shown[0] == 'f') std::transform(shown.begin(), shown.end(), shown.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      m[code] = shown;
    }
    m[36] = "\u21A9";   // Return
    m[48] = "\u21E5";   // Tab
    m[49] = "Space";
    m[51] = "\u232B";   // Delete
    m[53] = "\u238B";   // Escape
    m[123] = "\u2190";
    m[124] = "\u2192";
    m[125] = "\u2193";
    m[126] = "\u2191";
    return m;
  }();
  auto it = names.find(keyCode);
  return it == names.end() ? "Key " + std::to_string(keyCode) : it->second;
}

// Only command, shift, option and control carry over. Caps lock, fn and the other AppKit bits are
// dropped.
int carbonModifiers(std::uint64_t flags) {
  int m = 0;
  if (flags & ModifierFlag::command) m |= CarbonModifier::command;
  if (flags & ModifierFlag::shift) m |= CarbonModifier::shift;
  if (flags & ModifierFlag::option) m |= CarbonModifier::option;
  if (flags & ModifierFlag::control) m |= CarbonModifier::control;
  return m;
}

// Looks up f1 through f20 by name on every call. A name missing from the table yields an empty
// optional, which never equals keyCode. For example, 122 (f1) is true and 123 (left) is false.
bool isFunctionKey(std::uint16_t keyCode) {
  for (int n = 1; n <= 20; ++n)
    if (sim::keyCodeForName("f" + std::to_string(n)) == keyCode) return true;
  return false;
}

}  // namespace platform::input_detail
