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
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/detail/json_fields.h"
#include "platform/core/unicode_text.h"
#include "platform/sim/machine.h"

namespace platform::sim {
namespace {

using nlohmann::json;
using core_detail::JsonBoolean;
using core_detail::JsonField;
using namespace platform::machine;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A 32-bit unsigned number, as a JSON integer or a "0x..." hexadecimal text.
Result<std::uint32_t> uint32Of(const JsonField& f) {
  static const std::string expected = "expected a 32-bit unsigned number (integer or \"0x...\" text)";
  if (!f.value().is_string()) {
    auto n = f.integer(0, 0xFFFFFFFFll, expected);
    if (!n) return failure(std::move(n).error());
    return static_cast<std::uint32_t>(*n);
  }
  const std::string s = f.value().get<std::string>();
  if (s.size() < 3 || s.size() > 10 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return f.fail(expected);
  std::uint32_t v = 0;
  for (std::size_t i = 2; i < s.size(); ++i) {
    int d = hexDigit(s[i]);
    if (d < 0) return f.fail(expected);
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// The same where null stands for "the display does not report it": `absent`.
auto uint32OrNull(std::uint32_t absent) {
  return [absent](const JsonField& f) -> Result<std::uint32_t> {
    if (f.value().is_null()) return absent;
    return uint32Of(f);
  };
}

// Bytes written as hexadecimal digits, blanks between them allowed.
Result<std::vector<std::uint8_t>> hexBytesOf(const JsonField& f) {
  auto s = f.text();
  if (!s) return failure(std::move(s).error());
  std::string digits;
  for (char c : *s) {
    if (c == ' ' || c == '\n' || c == '\t') continue;
    if (hexDigit(c) < 0) return f.fail("expected hexadecimal bytes (\"00ffff...\")");
    digits.push_back(c);
  }
  if (digits.size() % 2 != 0) return f.fail("expected hexadecimal bytes: odd number of digits");
  if (digits.size() / 2 > 32768) return f.fail("expected at most 32768 bytes");
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(hexDigit(digits[i]) * 16 + hexDigit(digits[i + 1])));
  return bytes;
}

// Readings of a whole number and of a number within a range, refused with
// `expected`, for JsonField::set.
auto integerIn(std::int64_t low, std::int64_t high, std::string expected) {
  return [=](const JsonField& f) { return f.integer(low, high, expected); };
}
auto numberIn(double low, double high, std::string expected) {
  return [=](const JsonField& f) { return f.number(low, high, expected); };
}
// A text that is given (not empty).
Result<std::string> nonEmptyText(const JsonField& f) {
  auto s = f.text();
  if (s && s->empty()) return f.fail("expected a non-empty text");
  return s;
}

// A comment, when the object has one: any text.
Result<void> checkComment(const JsonField& j) {
  if (!j.has("comment")) return {};
  if (auto text = j.member("comment").text(); !text) return failure(std::move(text).error());
  return {};
}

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

Result<void> checkNesting(const JsonField& f) {
  if (nestingDepth(f.value(), kMaxSectionDepth) > kMaxSectionDepth)
    return f.fail("nested more than " + std::to_string(kMaxSectionDepth) + " levels deep");
  return {};
}

// Every text of the description, keys and values in every section, is free
// of U+0000. Walked without recursion; each node keeps only its parent and
// its key or index, and a path is spelled out only for the node that fails,
// so a deeply nested section costs its size, not its depth squared.
Result<void> checkNoNul(const JsonField& root) {
  struct Node {
    const json* value;
    std::size_t parent;      // in `nodes`; the root is its own parent
    const std::string* key;  // null: an element of an array, at `index`
    std::size_t index;
  };
  std::vector<Node> nodes{{&root.value(), 0, nullptr, 0}};
  auto fieldOf = [&](std::size_t n) {
    std::vector<std::size_t> chain;
    for (; n != 0; n = nodes[n].parent) chain.push_back(n);
    JsonField field = root;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      field = nodes[*it].key ? field.member(*nodes[*it].key) : field.element(nodes[*it].index);
    return field;
  };
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    const json& node = *nodes[n].value;
    if (node.is_string() && platform::holdsNul(node.get_ref<const std::string&>()))
      return fieldOf(n).fail("expected a text without NUL characters");
    if (node.is_object()) {
      for (auto it = node.begin(); it != node.end(); ++it) {
        if (platform::holdsNul(it.key())) return fieldOf(n).fail("expected keys without NUL characters");
        nodes.push_back({&it.value(), n, &it.key(), 0});
      }
    } else if (node.is_array()) {
      for (std::size_t i = 0; i < node.size(); ++i) nodes.push_back({&node[i], n, nullptr, i});
    }
  }
  return {};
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

Result<ModeDescription> readMode(const JsonField& j) {
  ModeDescription m;
  const auto positive = integerIn(1, 32767, "expected a positive integer (at most 32767)");
  const auto rate = numberIn(0, 1000, "expected a rate in Hz from 0 to 1000");
  auto read = inOrder(
      [&] {
        return j.onlyKeys({"width", "height", "refresh", "hiDPI", "native", "default", "depth", "usable", "number",
                           "ioFlags", "ioDisplayModeNumber", "scale", "refreshInteger", "fixedPointRefresh",
                           "proMotion", "minimumRefreshRate", "comment"});
      },
      [&] { return j.required("width"); }, [&] { return j.required("height"); },
      [&] { return j.set("width", m.width, positive); }, [&] { return j.set("height", m.height, positive); },
      [&] {
        return j.set("refresh", m.refreshRate, numberIn(0, 1000, "expected a refresh rate in Hz from 0 to 1000"));
      },
      [&] { return j.set("hiDPI", m.hiDPI, &JsonField::boolean); },
      [&] { return j.set("native", m.native, &JsonField::boolean); },
      [&] { return j.set("default", m.isDefault, &JsonField::boolean); },
      [&] { return j.set("depth", m.depth, integerIn(1, 32, "expected bits per channel from 1 to 32")); },
      [&] { return j.set("usable", m.usable, &JsonField::boolean); },
      [&] { return j.set("number", m.number, uint32Of); }, [&] { return j.set("ioFlags", m.ioFlags, uint32Of); },
      [&] { return j.set("ioDisplayModeNumber", m.ioDisplayModeNumber, uint32Of); },
      [&] { return j.set("scale", m.scale, numberIn(0.25, 8, "expected a scale from 0.25 to 8")); },
      [&] { return j.set("refreshInteger", m.refreshInteger, uint32Of); },
      [&] { return j.set("fixedPointRefresh", m.fixedPointRefresh, uint32Of); },
      [&] { return j.set("proMotion", m.proMotion, &JsonField::boolean); },
      [&] { return j.set("minimumRefreshRate", m.minimumRefreshRate, rate); });
  if (!read) return failure(std::move(read).error());
  return m;
}

Result<DisplayKind> kindOf(const JsonField& f) {
  auto s = f.text();
  if (!s) return failure(std::move(s).error());
  if (*s == "builtIn") return DisplayKind::builtIn;
  if (*s == "external") return DisplayKind::external;
  if (*s == "television") return DisplayKind::television;
  if (*s == "appleExternal") return DisplayKind::appleExternal;
  if (*s == "airPlay") return DisplayKind::airPlay;
  return f.fail("expected one of builtIn, external, television, appleExternal, airPlay");
}

// Extra entries of the info dictionaries: scalars, or objects of texts.
Result<void> checkInfo(const JsonField& j) {
  if (auto isObject = j.object(); !isObject) return isObject;
  for (auto it = j.value().begin(); it != j.value().end(); ++it) {
    const JsonField entry = j.member(it.key());
    const json& v = it.value();
    if (v.is_boolean() || v.is_number() || v.is_string()) continue;
    if (!v.is_object()) return entry.fail("expected true, false, a number, a text or an object of texts");
    for (auto e = v.begin(); e != v.end(); ++e)
      if (!e.value().is_string()) return entry.failAt(e.key(), "expected a text");
  }
  return {};
}

Result<std::string> uuidOf(const JsonField& f) {
  auto u = f.text();
  if (u && !isCanonicalUUID(*u))
    return f.fail("expected an uppercase UUID (XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX) or null");
  return u;
}

Result<std::map<std::string, std::string>> productNamesOf(const JsonField& f) {
  if (auto isObject = f.object(); !isObject) return failure(std::move(isObject).error());
  std::map<std::string, std::string> names;
  for (auto it = f.value().begin(); it != f.value().end(); ++it) {
    auto name = f.member(it.key()).text();
    if (!name) return failure(std::move(name).error());
    names[it.key()] = std::move(*name);
  }
  return names;
}

// The names and numbers a display is known by.
Result<void> readIdentity(const JsonField& j, DisplayDescription& d) {
  return inOrder(
      [&] { return j.required("name"); }, [&] { return j.set("name", d.name, nonEmptyText); },
      [&] { return j.set("kind", d.kind, kindOf); }, [&] { return j.required("displayID"); },
      [&] { return j.set("displayID", d.displayID, uint32Of); },
      [&]() -> Result<void> {
        if (d.displayID == 0) return j.failAt("displayID", "expected a non-zero display ID");
        return {};
      },
      // null stands for "the display does not report it".
      [&] { return j.set("vendor", d.vendor, uint32OrNull(0xFFFFFFFF)); },
      [&] { return j.set("model", d.model, uint32OrNull(0xFFFFFFFF)); },
      [&] { return j.set("serial", d.serial, uint32OrNull(0)); }, [&] { return j.set("unit", d.unit, uint32Of); },
      [&] { return j.setUnlessNull("uuid", d.uuid, uuidOf); },
      [&] { return j.set("productName", d.productName, productNamesOf); },
      [&] { return j.set("screenName", d.screenName, &JsonField::text); },
      [&] { return j.set("edid", d.edid, hexBytesOf); });
}

// The origin, when it is given; else the display is placed automatically.
Result<void> readOrigin(const JsonField& j, DisplayDescription& d) {
  if (!j.has("origin")) {
    d.placeAutomatically = true;
    return {};
  }
  const JsonField o = j.member("origin");
  if (!o.value().is_array() || o.value().size() != 2) return o.fail("expected [x, y]");
  const auto within = integerIn(-1000000, 1000000, "expected a whole number of points within 1000000 of the origin");
  auto x = within(o.element(0));
  if (!x) return failure(std::move(x).error());
  auto y = within(o.element(1));
  if (!y) return failure(std::move(y).error());
  d.originX = static_cast<double>(*x);
  d.originY = static_cast<double>(*y);
  return {};
}

// Where the display sits: its origin, what it mirrors, its rotation.
Result<void> readPlacement(const JsonField& j, DisplayDescription& d) {
  return inOrder(
      [&] { return readOrigin(j, d); },
      [&]() -> Result<void> {
        if (auto read = j.setUnlessNull("mirrorOf", d.mirrorOf, uint32Of); !read) return read;
        if (d.mirrorOf == d.displayID) return j.failAt("mirrorOf", "a display cannot mirror itself");
        return {};
      },
      [&] { return j.set("hardwareMirror", d.hardwareMirror, &JsonField::boolean); },
      [&] { return j.set("rotation", d.rotation, integerIn(0, 270, "expected 0, 90, 180 or 270")); },
      [&]() -> Result<void> {
        if (d.rotation % 90 != 0) return j.failAt("rotation", "expected 0, 90, 180 or 270");
        return {};
      },
      [&] { return j.set("canRotate", d.canRotate, &JsonField::boolean); });
}

// The modes (each number once) and the current one.
Result<void> readModes(const JsonField& j, DisplayDescription& d) {
  if (auto given = j.required("modes"); !given) return given;
  const JsonField modes = j.member("modes");
  const std::string notAList = "expected a non-empty list of modes";
  if (modes.listLength() == 0) return modes.fail(notAList);
  auto read = modes.elements(notAList, readMode);
  if (!read) return failure(std::move(read).error());
  d.modes = std::move(*read);
  std::set<std::uint32_t> numbers;
  for (std::size_t i = 0; i < d.modes.size(); ++i) {
    auto n = d.modes[i].number.value_or(static_cast<std::uint32_t>(i + 1));
    if (!numbers.insert(n).second)
      return modes.element(i).failAt("number", "mode number " + std::to_string(n) + " is used twice");
  }
  return j.set("currentMode", d.currentMode,
               integerIn(0, static_cast<std::int64_t>(d.modes.size()) - 1, "expected an index into modes"));
}

// An optional capability written as a section of its own ("hdr": {"enabled":
// true}), which the display has when the section is there: the section's one
// key, when it is given, read into `into` with `read`.
template <class T, class Read>
Result<void> readCapability(const JsonField& j, const char* section, const char* key, T& into, Read read) {
  return j.ifGiven(section, [&](const JsonField& s) {
    return inOrder([&] { return s.onlyKeys({key}); }, [&] { return s.set(key, into, read); });
  });
}

// Extended dynamic range: the values of the display's screen.
Result<void> readEdr(const JsonField& e, DisplayDescription& d) {
  const auto component = numberIn(0, 1000, "expected a positive component value");
  return inOrder([&] { return e.onlyKeys({"current", "potential", "reference"}); },
                 [&] { return e.set("current", d.edrCurrent, component); },
                 [&] { return e.set("potential", d.edrPotential, component); },
                 [&] { return e.set("reference", d.edrReference, component); });
}

// What the display can do beyond its modes: gamma, native brightness, ambient
// light, HDR, underscan, refresh and extended dynamic range, sleep.
Result<void> readCapabilities(const JsonField& j, DisplayDescription& d) {
  d.hasNativeBrightness = j.has("nativeBrightness");
  d.hasAmbientLightCompensation = j.has("ambientLightCompensation");
  d.hdrSupported = j.has("hdr");
  d.underscanSupported = j.has("underscan");
  return inOrder(
      [&] {
        return j.set("gammaCapacity", d.gammaCapacity, integerIn(0, 4096, "expected a sample count from 0 to 4096"));
      },
      [&] {
        return readCapability(j, "nativeBrightness", "value", d.brightness,
                              numberIn(0, 1, "expected a brightness from 0 to 1"));
      },
      [&] {
        return readCapability(j, "ambientLightCompensation", "enabled", d.ambientLightCompensationEnabled,
                              &JsonField::boolean);
      },
      [&] { return readCapability(j, "hdr", "enabled", d.hdrEnabled, &JsonField::boolean); },
      [&] {
        return readCapability(j, "underscan", "value", d.underscan,
                              numberIn(0.5, 1, "expected the picture's scale from 0.5 to 1"));
      },
      [&] { return j.set("promotion", d.promotion, &JsonField::boolean); },
      [&] {
        return j.set("minimumRefreshRate", d.minimumRefreshRate,
                     numberIn(0, 1000, "expected a rate in Hz from 0 to 1000"));
      },
      [&] { return j.ifGiven("edr", [&](const JsonField& e) { return readEdr(e, d); }); },
      [&] { return j.set("asleep", d.asleep, &JsonField::boolean); });
}

// A section another facility parses at boot, checked by `check` (its shape
// and depth only) and kept as it is.
template <class Check>
Result<void> keepSection(const JsonField& j, const char* name, JsonSection& into, Check check) {
  return j.ifGiven(name, [&](const JsonField& s) -> Result<void> {
    if (auto checked = check(s); !checked) return checked;
    into = s.value();
    return {};
  });
}

// The sections other facilities parse at boot: the info entries, the monitor
// behind the display ("ddc") and its registry details.
Result<void> readSections(const JsonField& j, DisplayDescription& d) {
  const auto info = [](const JsonField& s) {
    return inOrder([&] { return checkNesting(s); }, [&] { return checkInfo(s); });
  };
  const auto object = [](const JsonField& s) {
    return inOrder([&] { return s.object(); }, [&] { return checkNesting(s); });
  };
  return inOrder([&] { return keepSection(j, "info", d.info, info); },
                 [&] { return keepSection(j, "ddc", d.ddc, object); },
                 [&] { return keepSection(j, "registry", d.registry, object); });
}

Result<DisplayDescription> readDisplay(const JsonField& j) {
  DisplayDescription d;
  auto read = inOrder(
      [&] {
        return j.onlyKeys({"name", "kind", "displayID", "vendor", "model", "serial", "unit", "uuid", "productName",
                           "screenName", "edid", "origin", "mirrorOf", "hardwareMirror", "rotation", "canRotate",
                           "modes", "currentMode", "gammaCapacity", "nativeBrightness", "ambientLightCompensation",
                           "hdr", "underscan", "promotion", "minimumRefreshRate", "edr", "asleep", "info", "ddc",
                           "registry", "comment"});
      },
      [&] { return readIdentity(j, d); }, [&] { return readPlacement(j, d); }, [&] { return readModes(j, d); },
      [&] { return readCapabilities(j, d); }, [&] { return readSections(j, d); }, [&] { return checkComment(j); });
  if (!read) return failure(std::move(read).error());
  return d;
}

// The list of displays under `key` of the root, when it is given.
Result<void> readDisplays(const JsonField& root, const char* key, std::vector<DisplayDescription>& out) {
  return root.set(key, out,
                  [](const JsonField& list) { return list.elements("expected a list of displays", readDisplay); });
}

Result<void> readVersion(const JsonField& f, MachineDescription& m) {
  auto s = f.text();
  if (!s) return failure(std::move(s).error());
  const char* expected = "expected a version such as \"14.0\" or \"10.15.4\"";
  std::vector<int> parts;
  std::string piece;
  for (std::size_t i = 0; i <= s->size(); ++i) {
    if (i == s->size() || (*s)[i] == '.') {
      if (piece.empty() || piece.size() > 4) return f.fail(expected);
      parts.push_back(std::stoi(piece));
      piece.clear();
    } else if ((*s)[i] >= '0' && (*s)[i] <= '9') {
      piece.push_back((*s)[i]);
    } else {
      return f.fail(expected);
    }
  }
  if (parts.size() < 2 || parts.size() > 3) return f.fail(expected);
  m.osMajor = parts[0];
  m.osMinor = parts[1];
  m.osPatch = parts.size() == 3 ? parts[2] : 0;
  return {};
}

// Each display of both lists has an ID, a name and (when it has one) a UUID of
// its own.
Result<void> checkIdentities(const JsonField& root, const MachineDescription& m) {
  std::map<std::uint32_t, std::string> ids;
  std::map<std::string, std::string> names;
  std::map<std::string, std::string> uuids;
  for (const char* group : {"displays", "spares"}) {
    const auto& list = group == std::string_view("displays") ? m.displays : m.spares;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const JsonField entry = root.member(group).element(i);
      const std::string& where = entry.path();
      auto [idIt, newID] = ids.emplace(list[i].displayID, where);
      if (!newID)
        return entry.failAt("displayID", "display ID " + std::to_string(list[i].displayID) + " is already used by " +
                                             idIt->second);
      auto [nameIt, newName] = names.emplace(list[i].name, where);
      if (!newName)
        return entry.failAt("name", "the name \"" + list[i].name + "\" is already used by " + nameIt->second);
      // The system tells displays apart by their UUID; two under one would be
      // listed as one.
      if (!list[i].uuid) continue;
      const std::string named = where + " (" + list[i].name + ")";
      auto [uuidIt, newUUID] = uuids.emplace(*list[i].uuid, named);
      if (!newUUID)
        return entry.failAt("uuid", "the UUID " + *list[i].uuid + " of " + named + " is already used by " +
                                        uuidIt->second);
    }
  }
  return {};
}

// A display attached at boot mirrors another attached display, which itself
// mirrors nothing (a mirror set has one source).
Result<void> checkMirrors(const JsonField& root, const MachineDescription& m) {
  for (std::size_t i = 0; i < m.displays.size(); ++i) {
    const auto& d = m.displays[i];
    if (!d.mirrorOf) continue;
    const JsonField entry = root.member("displays").element(i);
    const DisplayDescription* source = nullptr;
    for (const auto& other : m.displays)
      if (other.displayID == *d.mirrorOf) source = &other;
    if (!source) return entry.failAt("mirrorOf", "no attached display has the ID " + std::to_string(*d.mirrorOf));
    if (source->mirrorOf)
      return entry.failAt("mirrorOf", "display " + std::to_string(*d.mirrorOf) + " mirrors another display itself");
  }
  return {};
}

// The global domain's values the description gives.
Result<void> readGlobalDefaults(const JsonField& g, MachineDescription& m) {
  const auto repeat = integerIn(0, 100000, "expected a non-negative integer");
  return inOrder([&] { return g.onlyKeys({"InitialKeyRepeat", "KeyRepeat", "com.apple.sound.beep.feedback"}); },
                 [&] { return g.set("InitialKeyRepeat", m.initialKeyRepeat, repeat); },
                 [&] { return g.set("KeyRepeat", m.keyRepeat, repeat); },
                 [&] {
                   return g.set("com.apple.sound.beep.feedback", m.beepFeedback,
                                [](const JsonField& b) -> Result<JsonBoolean> {
                                  if (b.value().is_boolean()) return b.boolean();
                                  auto n = b.integer(0, 1, "expected true, false, 0 or 1");
                                  if (!n) return failure(std::move(n).error());
                                  return JsonBoolean{*n == 1};
                                });
                 });
}

Result<AudioDeviceDescription> readAudioDevice(const JsonField& a) {
  AudioDeviceDescription dev;
  auto read = inOrder([&] { return a.onlyKeys({"name", "hasVirtualMainVolume", "isDefault"}); },
                      [&] { return a.required("name"); }, [&] { return a.set("name", dev.name, nonEmptyText); },
                      [&] { return a.set("hasVirtualMainVolume", dev.hasVirtualMainVolume, &JsonField::boolean); },
                      [&] { return a.set("isDefault", dev.isDefault, &JsonField::boolean); });
  if (!read) return failure(std::move(read).error());
  return dev;
}

Result<void> readAudioDevices(const JsonField& root, MachineDescription& m) {
  int defaults = 0;
  const auto device = [&](const JsonField& a) -> Result<AudioDeviceDescription> {
    auto dev = readAudioDevice(a);
    if (dev && dev->isDefault && ++defaults > 1)
      return a.failAt("isDefault", "only one audio device can be the default");
    return dev;
  };
  return root.set("audioDevices", m.audioDevices,
                  [&](const JsonField& list) { return list.elements("expected a list of audio devices", device); });
}

Result<void> readNightShift(const JsonField& j, NightShiftDescription& n) {
  return inOrder([&] { return j.onlyKeys({"supported", "enabled", "strength"}); },
                 [&] { return j.set("supported", n.supported, &JsonField::boolean); },
                 [&] { return j.set("enabled", n.enabled, &JsonField::boolean); },
                 [&] { return j.set("strength", n.strength, numberIn(0, 1, "expected a strength from 0 to 1")); });
}

Result<void> readTrueTone(const JsonField& j, TrueToneDescription& t) {
  return inOrder([&] { return j.onlyKeys({"supported", "available", "enabled"}); },
                 [&] { return j.set("supported", t.supported, &JsonField::boolean); },
                 [&] { return j.set("available", t.available, &JsonField::boolean); },
                 [&] { return j.set("enabled", t.enabled, &JsonField::boolean); });
}

// The model's name; null for a Mac that does not report one.
Result<std::optional<std::string>> modelOf(const JsonField& f) {
  if (f.value().is_null()) return std::optional<std::string>();
  auto name = f.text();
  if (!name) return failure(std::move(name).error());
  return std::optional<std::string>(std::move(*name));
}

Result<MachineDescription> readMachine(const JsonField& root) {
  MachineDescription m;
  auto read = inOrder(
      [&] { return checkNoNul(root); },
      [&] {
        return root.onlyKeys({"model", "osVersion", "csrConfig", "globalDefaults", "clamshellClosed",
                              "accessibilityTrusted", "displays", "spares", "audioDevices", "nightShift", "trueTone",
                              "comment"});
      },
      [&] { return root.set("model", m.model, modelOf); },
      [&] { return root.ifGiven("osVersion", [&](const JsonField& v) { return readVersion(v, m); }); },
      [&] {
        return root.set("csrConfig", m.csrConfig,
                        integerIn(0, 0xFFFFFFFFll, "expected the allowed flags, 0 to 4294967295"));
      },
      [&] { return root.ifGiven("globalDefaults", [&](const JsonField& g) { return readGlobalDefaults(g, m); }); },
      [&] { return root.set("clamshellClosed", m.clamshellClosed, &JsonField::boolean); },
      [&] { return root.set("accessibilityTrusted", m.accessibilityTrusted, &JsonField::boolean); },
      [&] { return readDisplays(root, "displays", m.displays); },
      [&] { return readDisplays(root, "spares", m.spares); }, [&] { return readAudioDevices(root, m); },
      [&] { return root.ifGiven("nightShift", [&](const JsonField& n) { return readNightShift(n, m.nightShift); }); },
      [&] { return root.ifGiven("trueTone", [&](const JsonField& t) { return readTrueTone(t, m.trueTone); }); },
      [&] { return checkComment(root); },
      [&] { return checkIdentities(root, m); }, [&] { return checkMirrors(root, m); });
  if (!read) return failure(std::move(read).error());
  return m;
}

}  // namespace

Result<MachineDescription> parseMachineDescription(const std::string& jsonText, const std::string& sourceName) {
  // The JSON library reports what it cannot parse (and anything these checks
  // did not foresee) by an exception: caught here, it names the file.
  try {
    json root;
    try {
      root = json::parse(platform::validUtf8(jsonText));
    } catch (const json::parse_error& e) {
      return failure(sourceName + ": not valid JSON: " + e.what());
    }
    auto m = readMachine(JsonField::document(root, sourceName));
    if (m) m->sourcePath = sourceName;
    return m;
  } catch (const std::exception& e) {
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
