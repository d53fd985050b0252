#include "platform/hardware/detail/monitor_description.h"

#include <cctype>
#include <nlohmann/json.hpp>

namespace platform::hardware {
namespace {

using nlohmann::json;

// Small helpers that fail with a message naming the field, kept in `error`.
struct Reader {
  std::string error;

  bool fail(const std::string& field, const std::string& what) {
    error = field + ": " + what;
    return false;
  }
  bool onlyKeys(const json& object, const std::string& field, std::initializer_list<const char*> keys) {
    if (!object.is_object()) return fail(field, "expected an object");
    for (auto& [key, value] : object.items()) {
      bool known = false;
      for (auto* k : keys) known = known || key == k;
      if (!known) return fail(field + "." + key, "unknown key");
    }
    return true;
  }
  bool integer(const json& v, const std::string& field, std::int64_t low, std::int64_t high, std::int64_t& out) {
    if (!v.is_number_integer()) return fail(field, "expected an integer");
    const auto n = v.get<std::int64_t>();
    if (n < low || n > high)
      return fail(field, "expected an integer from " + std::to_string(low) + " to " + std::to_string(high));
    out = n;
    return true;
  }
  bool boolean(const json& v, const std::string& field, bool& out) {
    if (!v.is_boolean()) return fail(field, "expected true or false");
    out = v.get<bool>();
    return true;
  }
  bool milliseconds(const json& v, const std::string& field, double& seconds) {
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 3600e3)
      return fail(field, "expected a number of milliseconds from 0 to 3600000");
    seconds = v.get<double>() / 1000.0;
    return true;
  }
  bool code(const json& v, const std::string& field, std::uint8_t& out) {
    if (v.is_string()) {
      if (auto c = parseVcpCodeText(v.get<std::string>())) {
        out = *c;
        return true;
      }
      return fail(field, "expected a VCP code such as \"0x10\"");
    }
    std::int64_t n = 0;
    if (!integer(v, field, 0, 255, n)) return false;
    out = static_cast<std::uint8_t>(n);
    return true;
  }
};

bool readVcpEntry(Reader& r, const json& v, const std::string& field, VcpEntry& entry) {
  if (!r.onlyKeys(v, field, {"current", "max", "factory", "writable", "type"})) return false;
  std::int64_t n = 0;
  if (v.contains("max")) {
    if (!r.integer(v["max"], field + ".max", 0, 65535, n)) return false;
    entry.maximum = static_cast<std::uint16_t>(n);
  }
  if (v.contains("current")) {
    if (!r.integer(v["current"], field + ".current", 0, 65535, n)) return false;
    entry.current = static_cast<std::uint16_t>(n);
  }
  entry.factory = entry.current;
  if (v.contains("factory")) {
    if (!r.integer(v["factory"], field + ".factory", 0, 65535, n)) return false;
    entry.factory = static_cast<std::uint16_t>(n);
  }
  if (v.contains("writable") && !r.boolean(v["writable"], field + ".writable", entry.writable)) return false;
  if (v.contains("type")) {
    if (!r.integer(v["type"], field + ".type", 0, 255, n)) return false;
    entry.type = static_cast<std::uint8_t>(n);
  }
  if (entry.current > entry.maximum) return r.fail(field + ".current", "is above max");
  if (entry.factory > entry.maximum) return r.fail(field + ".factory", "is above max");
  return true;
}

bool readFaults(Reader& r, const json& v, const std::string& field, MonitorDescription& d) {
  if (!r.onlyKeys(v, field, {"noAnswer", "unsupported", "garbage", "badChecksum", "ignoreWrites", "slow", "vanishAfter"}))
    return false;
  const std::pair<const char*, MonitorFault> switches[] = {{"noAnswer", MonitorFault::noAnswer},
                                                           {"garbage", MonitorFault::garbage},
                                                           {"badChecksum", MonitorFault::badChecksum},
                                                           {"ignoreWrites", MonitorFault::ignoreWrites},
                                                           {"slow", MonitorFault::slow}};
  for (auto& [key, fault] : switches) {
    if (!v.contains(key)) continue;
    bool on = false;
    if (!r.boolean(v[key], field + "." + key, on)) return false;
    if (on) d.faults.insert(fault);
  }
  if (v.contains("vanishAfter") && !v["vanishAfter"].is_null()) {
    std::int64_t n = 0;
    if (!r.integer(v["vanishAfter"], field + ".vanishAfter", 0, 1000000000, n)) return false;
    d.vanishAfter = static_cast<int>(n);
  }
  if (v.contains("unsupported")) {
    const auto& list = v["unsupported"];
    if (!list.is_array()) return r.fail(field + ".unsupported", "expected a list of VCP codes");
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::uint8_t c = 0;
      if (!r.code(list[i], field + ".unsupported[" + std::to_string(i) + "]", c)) return false;
      d.unsupported.insert(c);
    }
  }
  return true;
}

}  // namespace

std::optional<std::uint8_t> parseVcpCodeText(const std::string& text) {
  if (text.size() < 3 || text.size() > 4 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  return static_cast<std::uint8_t>(value);
}

namespace {

// The section read, or empty with the reason in the reader.
std::optional<MonitorDescription> readMonitorDescription(Reader& r, const json& ddc, const std::string& where) {
  MonitorDescription d;
  if (!r.onlyKeys(ddc, where, {"bus", "busCount", "replyDelayMs", "notReady", "vcp", "inputs", "silentOffInput",
                             "revertAfterMs", "faults"}))
    return std::nullopt;
  std::int64_t n = 0;
  if (ddc.contains("busCount")) {
    if (!r.integer(ddc["busCount"], where + ".busCount", 1, 16, n)) return std::nullopt;
    d.busCount = static_cast<std::uint32_t>(n);
  }
  if (ddc.contains("bus")) {
    if (!r.integer(ddc["bus"], where + ".bus", 0, 15, n)) return std::nullopt;
    d.bus = static_cast<std::uint32_t>(n);
  }
  if (d.bus >= d.busCount) {
    r.fail(where + ".bus", "must be below busCount (" + std::to_string(d.busCount) + ")");
    return std::nullopt;
  }
  if (ddc.contains("replyDelayMs") && !r.milliseconds(ddc["replyDelayMs"], where + ".replyDelayMs", d.replyDelaySeconds))
    return std::nullopt;
  if (ddc.contains("notReady")) {
    const auto& v = ddc["notReady"];
    if (v == "nak")
      d.notReadyAnswer = NotReadyAnswer::nak;
    else if (v == "nullMessage")
      d.notReadyAnswer = NotReadyAnswer::nullMessage;
    else {
      r.fail(where + ".notReady", "expected \"nak\" or \"nullMessage\"");
      return std::nullopt;
    }
  }
  if (!ddc.contains("vcp")) {
    r.fail(where + ".vcp", "missing (the supported VCP codes)");
    return std::nullopt;
  }
  if (!ddc["vcp"].is_object()) {
    r.fail(where + ".vcp", "expected an object of VCP codes");
    return std::nullopt;
  }
  for (auto& [key, value] : ddc["vcp"].items()) {
    const std::string field = where + ".vcp." + key;
    auto c = parseVcpCodeText(key);
    if (!c) {
      r.fail(field, "expected a VCP code such as \"0x10\" as the key");
      return std::nullopt;
    }
    if (d.vcp.count(*c)) {
      r.fail(field, "the same code is given twice");
      return std::nullopt;
    }
    VcpEntry entry;
    if (!readVcpEntry(r, value, field, entry)) return std::nullopt;
    d.vcp[*c] = entry;
  }
  if (ddc.contains("inputs")) {
    const auto& list = ddc["inputs"];
    if (!list.is_array()) {
      r.fail(where + ".inputs", "expected a list of input values");
      return std::nullopt;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!r.integer(list[i], where + ".inputs[" + std::to_string(i) + "]", 0, 65535, n)) return std::nullopt;
      d.inputs.push_back(static_cast<std::uint16_t>(n));
    }
  }
  if (ddc.contains("silentOffInput") && !r.boolean(ddc["silentOffInput"], where + ".silentOffInput", d.silentOffInput))
    return std::nullopt;
  if (ddc.contains("revertAfterMs") && !ddc["revertAfterMs"].is_null()) {
    double s = 0;
    if (!r.milliseconds(ddc["revertAfterMs"], where + ".revertAfterMs", s)) return std::nullopt;
    d.revertAfterSeconds = s;
  }
  if (ddc.contains("faults") && !readFaults(r, ddc["faults"], where + ".faults", d)) return std::nullopt;
  return d;
}

}  // namespace

Result<MonitorDescription> parseMonitorDescription(const nlohmann::json& ddc, const std::string& where) {
  Reader r;
  if (auto d = readMonitorDescription(r, ddc, where)) return std::move(*d);
  return failure(std::move(r.error));
}

}  // namespace platform::hardware
