// Reads a machine description (JSON) into the records of machine_description.h.
//
// The reader is strict: every key must be known, every value of the expected
// type and range, and a failure names the file and the field
// ("machines/x.json: displays[1].modes[0].width: expected a positive integer").
// Nothing is guessed; the "ddc" and "registry" sections are kept as raw JSON for
// the facilities that own them. The file is read as text, as a Mac reads it:
// a byte outside a well-formed UTF-8 sequence becomes U+FFFD, so a name in
// another encoding still loads. No text may hold U+0000 ("\u0000"): a name
// with one is refused, never cut short.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/unicode_text.h"
#include "platform/sim/machine.h"

namespace platform::sim {
namespace {

using nlohmann::json;
using namespace platform::machine;

// Carries a finished message out of the nested readers to parseMachineDescription,
// which turns it into the error text; it never leaves this file.
struct DescriptionError {
  std::string message;
};

class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  [[noreturn]] void fail(const std::string& path, const std::string& what) const {
    throw DescriptionError{source_ + ": " + (path.empty() ? std::string() : path + ": ") + what};
  }

  void requireObject(const json& j, const std::string& path) const {
    if (!j.is_object()) fail(path, "expected an object");
  }

  void checkKeys(const json& j, const std::string& path, std::initializer_list<const char*> allowed) const {
    requireObject(j, path);
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : allowed) known = known || it.key() == k;
      if (!known) fail(join(path, it.key()), "unknown key");
    }
  }

  static std::string join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }
  static std::string index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

  bool readBool(const json& j, const std::string& path) const {
    if (!j.is_boolean()) fail(path, "expected true or false");
    return j.get<bool>();
  }

  std::string readString(const json& j, const std::string& path) const {
    if (!j.is_string()) fail(path, "expected a text");
    return j.get<std::string>();
  }

  std::int64_t readInteger(const json& j, const std::string& path, std::int64_t low, std::int64_t high,
                           const char* expected) const {
    std::int64_t v = 0;
    if (j.is_number_unsigned()) {
      auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(high)) fail(path, expected);
      v = static_cast<std::int64_t>(u);
    } else if (j.is_number_integer()) {
      v = j.get<std::int64_t>();
    } else {
      fail(path, expected);
    }
    if (v < low || v > high) fail(path, expected);
    return v;
  }

  // A 32-bit unsigned number, as a JSON integer or a "0x..." hexadecimal text.
  std::uint32_t readUInt32(const json& j, const std::string& path) const {
    constexpr const char* expected = "expected a 32-bit unsigned number (integer or \"0x...\" text)";
    if (j.is_string()) {
      const std::string s = j.get<std::string>();
      if (s.size() < 3 || s.size() > 10 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) fail(path, expected);
      std::uint32_t v = 0;
      for (std::size_t i = 2; i < s.size(); ++i) {
        int d = hexDigit(s[i]);
        if (d < 0) fail(path, expected);
        v = v * 16 + static_cast<std::uint32_t>(d);
      }
      return v;
    }
    return static_cast<std::uint32_t>(readInteger(j, path, 0, 0xFFFFFFFFll, expected));
  }

  double readNumber(const json& j, const std::string& path, double low, double high, const std::string& expected) const {
    if (!j.is_number()) fail(path, expected);
    double v = j.get<double>();
    if (!std::isfinite(v) || v < low || v > high) fail(path, expected);
    return v;
  }

  std::vector<std::uint8_t> readHex(const json& j, const std::string& path) const {
    const std::string s = readString(j, path);
    std::string digits;
    for (char c : s) {
      if (c == ' ' || c == '\n' || c == '\t') continue;
      if (hexDigit(c) < 0) fail(path, "expected hexadecimal bytes (\"00ffff...\")");
      digits.push_back(c);
    }
    if (digits.size() % 2 != 0) fail(path, "expected hexadecimal bytes: odd number of digits");
    if (digits.size() / 2 > 32768) fail(path, "expected at most 32768 bytes");
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
      bytes.push_back(static_cast<std::uint8_t>(hexDigit(digits[i]) * 16 + hexDigit(digits[i + 1])));
    return bytes;
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

 private:
  std::string source_;
};

// Sections kept as raw JSON ("ddc", "registry", "info") are copied and walked
// by code that recurses once per level, so their nesting is checked first,
// without recursion. No section the facilities read is more than a few levels
// deep.
constexpr std::size_t kMaxSectionDepth = 32;

// How deeply lists and objects nest in `j` (a scalar is 0), counting no further
// than one past `limit`.
std::size_t nestingDepth(const json& j, std::size_t limit) {
  std::vector<std::pair<const json*, std::size_t>> stack{{&j, 0}};
  std::size_t deepest = 0;
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (!node->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    if (deepest > limit) break;
    for (const json& child : *node) stack.emplace_back(&child, depth + 1);
  }
  return deepest;
}

void checkNesting(const Reader& r, const json& j, const std::string& path) {
  if (nestingDepth(j, kMaxSectionDepth) > kMaxSectionDepth)
    r.fail(path, "nested more than " + std::to_string(kMaxSectionDepth) + " levels deep");
}

// Every text of the description, keys and values in every section, is free
// of U+0000. Walked without recursion; each node keeps only its parent and
// its key or index, and a path is spelled out only for the node that fails,
// so a deeply nested section costs its size, not its depth squared.
void checkNoNul(const Reader& r, const json& root) {
  struct Node {
    const json* value;
    std::size_t parent;      // in `nodes`; the root is its own parent
    const std::string* key;  // null: an element of an array, at `index`
    std::size_t index;
  };
  std::vector<Node> nodes{{&root, 0, nullptr, 0}};
  auto pathOf = [&](std::size_t n) {
    std::vector<std::size_t> chain;
    for (; n != 0; n = nodes[n].parent) chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      path = nodes[*it].key ? Reader::join(path, *nodes[*it].key) : Reader::index(path, nodes[*it].index);
    return path;
  };
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    const json& node = *nodes[n].value;
    if (node.is_string() && platform::holdsNul(node.get_ref<const std::string&>()))
      r.fail(pathOf(n), "expected a text without NUL characters");
    if (node.is_object()) {
      for (auto it = node.begin(); it != node.end(); ++it) {
        if (platform::holdsNul(it.key())) r.fail(pathOf(n), "expected keys without NUL characters");
        nodes.push_back({&it.value(), n, &it.key(), 0});
      }
    } else if (node.is_array()) {
      for (std::size_t i = 0; i < node.size(); ++i) nodes.push_back({&node[i], n, nullptr, i});
    }
  }
}

bool isCanonicalUUID(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != '-') return false;
    } else if (!((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'A' && s[i] <= 'F'))) {
      return false;
    }
  }
  return true;
}

ModeDescription readMode(const Reader& r, const json& j, const std::string& path) {
  r.checkKeys(j, path,
              {"width", "height", "refresh", "hiDPI", "native", "default", "depth", "usable", "number", "ioFlags",
               "ioDisplayModeNumber", "scale", "refreshInteger", "fixedPointRefresh", "proMotion",
               "minimumRefreshRate", "comment"});
  ModeDescription m;
  if (!j.contains("width")) r.fail(Reader::join(path, "width"), "missing");
  if (!j.contains("height")) r.fail(Reader::join(path, "height"), "missing");
  m.width = static_cast<int>(r.readInteger(j["width"], Reader::join(path, "width"), 1, 32767,
                                           "expected a positive integer (at most 32767)"));
  m.height = static_cast<int>(r.readInteger(j["height"], Reader::join(path, "height"), 1, 32767,
                                            "expected a positive integer (at most 32767)"));
  if (j.contains("refresh"))
    m.refreshRate = r.readNumber(j["refresh"], Reader::join(path, "refresh"), 0, 1000,
                                 "expected a refresh rate in Hz from 0 to 1000");
  if (j.contains("hiDPI")) m.hiDPI = r.readBool(j["hiDPI"], Reader::join(path, "hiDPI"));
  if (j.contains("native")) m.native = r.readBool(j["native"], Reader::join(path, "native"));
  if (j.contains("default")) m.isDefault = r.readBool(j["default"], Reader::join(path, "default"));
  if (j.contains("depth"))
    m.depth = static_cast<int>(r.readInteger(j["depth"], Reader::join(path, "depth"), 1, 32,
                                             "expected bits per channel from 1 to 32"));
  if (j.contains("usable")) m.usable = r.readBool(j["usable"], Reader::join(path, "usable"));
  if (j.contains("number")) m.number = r.readUInt32(j["number"], Reader::join(path, "number"));
  if (j.contains("ioFlags")) m.ioFlags = r.readUInt32(j["ioFlags"], Reader::join(path, "ioFlags"));
  if (j.contains("ioDisplayModeNumber"))
    m.ioDisplayModeNumber = static_cast<std::int32_t>(r.readUInt32(j["ioDisplayModeNumber"], Reader::join(path, "ioDisplayModeNumber")));
  if (j.contains("scale"))
    m.scale = r.readNumber(j["scale"], Reader::join(path, "scale"), 0.25, 8, "expected a scale from 0.25 to 8");
  if (j.contains("refreshInteger"))
    m.refreshInteger = r.readUInt32(j["refreshInteger"], Reader::join(path, "refreshInteger"));
  if (j.contains("fixedPointRefresh"))
    m.fixedPointRefresh = r.readUInt32(j["fixedPointRefresh"], Reader::join(path, "fixedPointRefresh"));
  if (j.contains("proMotion")) m.proMotion = r.readBool(j["proMotion"], Reader::join(path, "proMotion"));
  if (j.contains("minimumRefreshRate"))
    m.minimumRefreshRate = r.readNumber(j["minimumRefreshRate"], Reader::join(path, "minimumRefreshRate"), 0, 1000,
                                        "expected a rate in Hz from 0 to 1000");
  return m;
}

DisplayKind readKind(const Reader& r, const json& j, const std::string& path) {
  const std::string s = r.readString(j, path);
  if (s == "builtIn") return DisplayKind::builtIn;
  if (s == "external") return DisplayKind::external;
  if (s == "television") return DisplayKind::television;
  if (s == "appleExternal") return DisplayKind::appleExternal;
  if (s == "airPlay") return DisplayKind::airPlay;
  r.fail(path, "expected one of builtIn, external, television, appleExternal, airPlay");
}

void readInfo(const Reader& r, const json& j, const std::string& path) {
  r.requireObject(j, path);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string p = Reader::join(path, it.key());
    const json& v = it.value();
    if (v.is_boolean() || v.is_number() || v.is_string()) continue;
    if (v.is_object()) {
      for (auto e = v.begin(); e != v.end(); ++e)
        if (!e.value().is_string()) r.fail(Reader::join(p, e.key()), "expected a text");
      continue;
    }
    r.fail(p, "expected true, false, a number, a text or an object of texts");
  }
}

// The names and numbers a display is known by.
void readIdentity(const Reader& r, const json& j, const std::string& path, DisplayDescription& d) {
  auto at = [&](const char* key) { return Reader::join(path, key); };
  if (!j.contains("name")) r.fail(at("name"), "missing");
  d.name = r.readString(j["name"], at("name"));
  if (d.name.empty()) r.fail(at("name"), "expected a non-empty text");
  if (j.contains("kind")) d.kind = readKind(r, j["kind"], at("kind"));
  if (!j.contains("displayID")) r.fail(at("displayID"), "missing");
  d.displayID = r.readUInt32(j["displayID"], at("displayID"));
  if (d.displayID == 0) r.fail(at("displayID"), "expected a non-zero display ID");
  // null stands for "the display does not report it".
  if (j.contains("vendor")) d.vendor = j["vendor"].is_null() ? 0xFFFFFFFF : r.readUInt32(j["vendor"], at("vendor"));
  if (j.contains("model")) d.model = j["model"].is_null() ? 0xFFFFFFFF : r.readUInt32(j["model"], at("model"));
  if (j.contains("serial")) d.serial = j["serial"].is_null() ? 0 : r.readUInt32(j["serial"], at("serial"));
  if (j.contains("unit")) d.unit = r.readUInt32(j["unit"], at("unit"));
  if (j.contains("uuid") && !j["uuid"].is_null()) {
    std::string u = r.readString(j["uuid"], at("uuid"));
    if (!isCanonicalUUID(u)) r.fail(at("uuid"), "expected an uppercase UUID (XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX) or null");
    d.uuid = u;
  }
  if (j.contains("productName")) {
    const json& names = j["productName"];
    r.requireObject(names, at("productName"));
    for (auto it = names.begin(); it != names.end(); ++it)
      d.productName[it.key()] = r.readString(it.value(), Reader::join(at("productName"), it.key()));
  }
  if (j.contains("screenName")) d.screenName = r.readString(j["screenName"], at("screenName"));
  if (j.contains("edid")) d.edid = r.readHex(j["edid"], at("edid"));
}

// Where the display sits: its origin, what it mirrors, its rotation.
void readPlacement(const Reader& r, const json& j, const std::string& path, DisplayDescription& d) {
  auto at = [&](const char* key) { return Reader::join(path, key); };
  if (j.contains("origin")) {
    const json& o = j["origin"];
    if (!o.is_array() || o.size() != 2) r.fail(at("origin"), "expected [x, y]");
    d.originX = r.readInteger(o[0], Reader::index(at("origin"), 0), -1000000, 1000000,
                              "expected a whole number of points within 1000000 of the origin");
    d.originY = r.readInteger(o[1], Reader::index(at("origin"), 1), -1000000, 1000000,
                              "expected a whole number of points within 1000000 of the origin");
  } else {
    d.placeAutomatically = true;
  }
  if (j.contains("mirrorOf") && !j["mirrorOf"].is_null()) {
    d.mirrorOf = r.readUInt32(j["mirrorOf"], at("mirrorOf"));
    if (*d.mirrorOf == d.displayID) r.fail(at("mirrorOf"), "a display cannot mirror itself");
  }
  if (j.contains("hardwareMirror")) d.hardwareMirror = r.readBool(j["hardwareMirror"], at("hardwareMirror"));
  if (j.contains("rotation")) {
    d.rotation = static_cast<int>(r.readInteger(j["rotation"], at("rotation"), 0, 270, "expected 0, 90, 180 or 270"));
    if (d.rotation % 90 != 0) r.fail(at("rotation"), "expected 0, 90, 180 or 270");
  }
  if (j.contains("canRotate")) d.canRotate = r.readBool(j["canRotate"], at("canRotate"));
}

// The modes (each number once) and the current one.
void readModes(const Reader& r, const json& j, const std::string& path, DisplayDescription& d) {
  auto at = [&](const char* key) { return Reader::join(path, key); };
  if (!j.contains("modes")) r.fail(at("modes"), "missing");
  if (!j["modes"].is_array() || j["modes"].empty()) r.fail(at("modes"), "expected a non-empty list of modes");
  for (std::size_t i = 0; i < j["modes"].size(); ++i)
    d.modes.push_back(readMode(r, j["modes"][i], Reader::index(at("modes"), i)));
  std::set<std::uint32_t> numbers;
  for (std::size_t i = 0; i < d.modes.size(); ++i) {
    auto n = d.modes[i].number.value_or(static_cast<std::uint32_t>(i + 1));
    if (!numbers.insert(n).second)
      r.fail(Reader::join(Reader::index(at("modes"), i), "number"), "mode number " + std::to_string(n) + " is used twice");
  }
  if (j.contains("currentMode"))
    d.currentMode = static_cast<int>(r.readInteger(j["currentMode"], at("currentMode"), 0,
                                                   static_cast<std::int64_t>(d.modes.size()) - 1,
                                                   "expected an index into modes"));
}

// An optional capability written as a section of its own ("hdr": {"enabled":
// true}): whether the display has it (the section is there); `readValue` reads
// the section's one key, when it is given, from the key's JSON and path.
template <class ReadValue>
bool readCapability(const Reader& r, const json& j, const std::string& path, const char* section, const char* key,
                    ReadValue readValue) {
  if (!j.contains(section)) return false;
  const json& s = j[section];
  const std::string at = Reader::join(path, section);
  r.checkKeys(s, at, {key});
  if (s.contains(key)) readValue(s[key], Reader::join(at, key));
  return true;
}

// What the display can do beyond its modes: gamma, native brightness, ambient
// light, HDR, underscan, refresh and extended dynamic range, sleep.
void readCapabilities(const Reader& r, const json& j, const std::string& path, DisplayDescription& d) {
  auto at = [&](const char* key) { return Reader::join(path, key); };
  if (j.contains("gammaCapacity"))
    d.gammaCapacity = static_cast<int>(r.readInteger(j["gammaCapacity"], at("gammaCapacity"), 0, 4096,
                                                     "expected a sample count from 0 to 4096"));
  if (readCapability(r, j, path, "nativeBrightness", "value", [&](const json& v, const std::string& p) {
        d.brightness = r.readNumber(v, p, 0, 1, "expected a brightness from 0 to 1");
      }))
    d.hasNativeBrightness = true;
  if (readCapability(r, j, path, "ambientLightCompensation", "enabled", [&](const json& v, const std::string& p) {
        d.ambientLightCompensationEnabled = r.readBool(v, p);
      }))
    d.hasAmbientLightCompensation = true;
  if (readCapability(r, j, path, "hdr", "enabled",
                     [&](const json& v, const std::string& p) { d.hdrEnabled = r.readBool(v, p); }))
    d.hdrSupported = true;
  if (readCapability(r, j, path, "underscan", "value", [&](const json& v, const std::string& p) {
        d.underscan = r.readNumber(v, p, 0.5, 1, "expected the picture's scale from 0.5 to 1");
      }))
    d.underscanSupported = true;
  if (j.contains("promotion")) d.promotion = r.readBool(j["promotion"], at("promotion"));
  if (j.contains("minimumRefreshRate"))
    d.minimumRefreshRate = r.readNumber(j["minimumRefreshRate"], at("minimumRefreshRate"), 0, 1000,
                                        "expected a rate in Hz from 0 to 1000");
  if (j.contains("edr")) {
    const json& e = j["edr"];
    r.checkKeys(e, at("edr"), {"current", "potential", "reference"});
    auto edr = [&](const char* key, double& out) {
      if (e.contains(key))
        out = r.readNumber(e[key], Reader::join(at("edr"), key), 0, 1000, "expected a positive component value");
    };
    edr("current", d.edrCurrent);
    edr("potential", d.edrPotential);
    edr("reference", d.edrReference);
  }
  if (j.contains("asleep")) d.asleep = r.readBool(j["asleep"], at("asleep"));
}

// The sections other facilities parse at boot, checked for their shape and depth only.
void readSections(const Reader& r, const json& j, const std::string& path, DisplayDescription& d) {
  auto at = [&](const char* key) { return Reader::join(path, key); };
  if (j.contains("info")) {
    checkNesting(r, j["info"], at("info"));
    readInfo(r, j["info"], at("info"));
    d.info = j["info"];
  }
  if (j.contains("ddc")) {
    r.requireObject(j["ddc"], at("ddc"));
    checkNesting(r, j["ddc"], at("ddc"));
    d.ddc = j["ddc"];
  }
  if (j.contains("registry")) {
    r.requireObject(j["registry"], at("registry"));
    checkNesting(r, j["registry"], at("registry"));
    d.registry = j["registry"];
  }
}

DisplayDescription readDisplay(const Reader& r, const json& j, const std::string& path) {
  r.checkKeys(j, path,
              {"name", "kind", "displayID", "vendor", "model", "serial", "unit", "uuid", "productName", "screenName",
               "edid", "origin", "mirrorOf", "hardwareMirror", "rotation", "canRotate", "modes", "currentMode",
               "gammaCapacity", "nativeBrightness", "ambientLightCompensation", "hdr", "underscan", "promotion",
               "minimumRefreshRate", "edr", "asleep", "info", "ddc", "registry", "comment"});
  DisplayDescription d;
  readIdentity(r, j, path, d);
  readPlacement(r, j, path, d);
  readModes(r, j, path, d);
  readCapabilities(r, j, path, d);
  readSections(r, j, path, d);
  if (j.contains("comment")) r.readString(j["comment"], Reader::join(path, "comment"));
  return d;
}

void readDisplays(const Reader& r, const json& j, const std::string& path, std::vector<DisplayDescription>& out) {
  if (!j.is_array()) r.fail(path, "expected a list of displays");
  for (std::size_t i = 0; i < j.size(); ++i) out.push_back(readDisplay(r, j[i], Reader::index(path, i)));
}

void parseVersion(const Reader& r, const json& j, MachineDescription& m) {
  const std::string s = r.readString(j, "osVersion");
  const char* expected = "expected a version such as \"14.0\" or \"10.15.4\"";
  std::vector<int> parts;
  std::string piece;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '.') {
      if (piece.empty() || piece.size() > 4) r.fail("osVersion", expected);
      parts.push_back(std::stoi(piece));
      piece.clear();
    } else if (s[i] >= '0' && s[i] <= '9') {
      piece.push_back(s[i]);
    } else {
      r.fail("osVersion", expected);
    }
  }
  if (parts.size() < 2 || parts.size() > 3) r.fail("osVersion", expected);
  m.osMajor = parts[0];
  m.osMinor = parts[1];
  m.osPatch = parts.size() == 3 ? parts[2] : 0;
}

void checkIdentities(const Reader& r, const MachineDescription& m) {
  std::map<std::uint32_t, std::string> ids;
  std::map<std::string, std::string> names;
  std::map<std::string, std::string> uuids;
  auto check = [&](const std::vector<DisplayDescription>& list, const char* group) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string where = Reader::index(group, i);
      auto [idIt, newID] = ids.emplace(list[i].displayID, where);
      if (!newID)
        r.fail(Reader::join(where, "displayID"),
               "display ID " + std::to_string(list[i].displayID) + " is already used by " + idIt->second);
      auto [nameIt, newName] = names.emplace(list[i].name, where);
      if (!newName) r.fail(Reader::join(where, "name"), "the name \"" + list[i].name + "\" is already used by " + nameIt->second);
      // The system tells displays apart by their UUID; two under one would be
      // listed as one.
      if (!list[i].uuid) continue;
      const std::string named = where + " (" + list[i].name + ")";
      auto [uuidIt, newUUID] = uuids.emplace(*list[i].uuid, named);
      if (!newUUID)
        r.fail(Reader::join(where, "uuid"),
               "the UUID " + *list[i].uuid + " of " + named + " is already used by " + uuidIt->second);
    }
  };
  check(m.displays, "displays");
  check(m.spares, "spares");
  // A display attached at boot mirrors another attached display, which itself
  // mirrors nothing (a mirror set has one source).
  for (std::size_t i = 0; i < m.displays.size(); ++i) {
    const auto& d = m.displays[i];
    if (!d.mirrorOf) continue;
    const std::string where = Reader::join(Reader::index("displays", i), "mirrorOf");
    const DisplayDescription* source = nullptr;
    for (const auto& other : m.displays)
      if (other.displayID == *d.mirrorOf) source = &other;
    if (!source) r.fail(where, "no attached display has the ID " + std::to_string(*d.mirrorOf));
    if (source->mirrorOf) r.fail(where, "display " + std::to_string(*d.mirrorOf) + " mirrors another display itself");
  }
}

}  // namespace

Result<MachineDescription> parseMachineDescription(const std::string& jsonText, const std::string& sourceName) {
  try {
    Reader r(sourceName);
    json root;
    try {
      root = json::parse(platform::validUtf8(jsonText));
    } catch (const json::parse_error& e) {
      r.fail("", std::string("not valid JSON: ") + e.what());
    }
    checkNoNul(r, root);
    r.checkKeys(root, "",
                {"model", "osVersion", "csrConfig", "globalDefaults", "clamshellClosed", "accessibilityTrusted", "displays",
                 "spares", "audioDevices", "nightShift", "trueTone", "comment"});
    MachineDescription m;
    m.sourcePath = sourceName;
    if (root.contains("model"))
      m.model = root["model"].is_null() ? std::nullopt : std::optional<std::string>(r.readString(root["model"], "model"));
    if (root.contains("osVersion")) parseVersion(r, root["osVersion"], m);
    if (root.contains("csrConfig"))
      m.csrConfig = static_cast<std::uint32_t>(
          r.readInteger(root["csrConfig"], "csrConfig", 0, 0xFFFFFFFFll, "expected the allowed flags, 0 to 4294967295"));
    if (root.contains("globalDefaults")) {
      const json& g = root["globalDefaults"];
      r.checkKeys(g, "globalDefaults", {"InitialKeyRepeat", "KeyRepeat", "com.apple.sound.beep.feedback"});
      if (g.contains("InitialKeyRepeat"))
        m.initialKeyRepeat = static_cast<int>(r.readInteger(g["InitialKeyRepeat"], "globalDefaults.InitialKeyRepeat", 0,
                                                            100000, "expected a non-negative integer"));
      if (g.contains("KeyRepeat"))
        m.keyRepeat = static_cast<int>(
            r.readInteger(g["KeyRepeat"], "globalDefaults.KeyRepeat", 0, 100000, "expected a non-negative integer"));
      if (g.contains("com.apple.sound.beep.feedback")) {
        const json& b = g["com.apple.sound.beep.feedback"];
        const std::string p = "globalDefaults.com.apple.sound.beep.feedback";
        m.beepFeedback = b.is_boolean() ? b.get<bool>() : r.readInteger(b, p, 0, 1, "expected true, false, 0 or 1") == 1;
      }
    }
    if (root.contains("clamshellClosed")) m.clamshellClosed = r.readBool(root["clamshellClosed"], "clamshellClosed");
    if (root.contains("accessibilityTrusted"))
      m.accessibilityTrusted = r.readBool(root["accessibilityTrusted"], "accessibilityTrusted");
    if (root.contains("displays")) readDisplays(r, root["displays"], "displays", m.displays);
    if (root.contains("spares")) readDisplays(r, root["spares"], "spares", m.spares);
    if (root.contains("audioDevices")) {
      const json& a = root["audioDevices"];
      if (!a.is_array()) r.fail("audioDevices", "expected a list of audio devices");
      int defaults = 0;
      for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string p = Reader::index("audioDevices", i);
        r.checkKeys(a[i], p, {"name", "hasVirtualMainVolume", "isDefault"});
        AudioDeviceDescription dev;
        if (!a[i].contains("name")) r.fail(Reader::join(p, "name"), "missing");
        dev.name = r.readString(a[i]["name"], Reader::join(p, "name"));
        if (dev.name.empty()) r.fail(Reader::join(p, "name"), "expected a non-empty text");
        if (a[i].contains("hasVirtualMainVolume"))
          dev.hasVirtualMainVolume = r.readBool(a[i]["hasVirtualMainVolume"], Reader::join(p, "hasVirtualMainVolume"));
        if (a[i].contains("isDefault")) dev.isDefault = r.readBool(a[i]["isDefault"], Reader::join(p, "isDefault"));
        if (dev.isDefault && ++defaults > 1) r.fail(Reader::join(p, "isDefault"), "only one audio device can be the default");
        m.audioDevices.push_back(std::move(dev));
      }
    }
    if (root.contains("nightShift")) {
      const json& n = root["nightShift"];
      r.checkKeys(n, "nightShift", {"supported", "enabled", "strength"});
      if (n.contains("supported")) m.nightShift.supported = r.readBool(n["supported"], "nightShift.supported");
      if (n.contains("enabled")) m.nightShift.enabled = r.readBool(n["enabled"], "nightShift.enabled");
      if (n.contains("strength"))
        m.nightShift.strength = r.readNumber(n["strength"], "nightShift.strength", 0, 1, "expected a strength from 0 to 1");
    }
    if (root.contains("trueTone")) {
      const json& t = root["trueTone"];
      r.checkKeys(t, "trueTone", {"supported", "available", "enabled"});
      if (t.contains("supported")) m.trueTone.supported = r.readBool(t["supported"], "trueTone.supported");
      if (t.contains("available")) m.trueTone.available = r.readBool(t["available"], "trueTone.available");
      if (t.contains("enabled")) m.trueTone.enabled = r.readBool(t["enabled"], "trueTone.enabled");
    }
    if (root.contains("comment")) r.readString(root["comment"], "comment");
    checkIdentities(r, m);
    return m;
  } catch (const DescriptionError& e) {
    return failure(e.message);
  } catch (const std::exception& e) {
    // A failure the checks above did not foresee still names the file.
    return failure(sourceName + ": " + e.what());
  }
}

Result<MachineDescription> loadMachineDescription(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return failure(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return failure(path + ": cannot be read");
  return parseMachineDescription(text.str(), path);
}

}  // namespace platform::sim
