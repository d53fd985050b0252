/*
 * Reads a display's "ddc" JSON section into a MonitorDescription, checking each field it reads and
 * failing with a reason that names the offending field. parseMonitorDescription runs its steps in
 * order: allowed keys, the bus pair, reply timing, the not-ready answer, the VCP table, inputs and
 * the optional faults. Every step fills the same description `d`. Small readers (integerIn,
 * secondsOf, codeOf, notReadyAnswerOf) turn one field into a value or a failure, while readVcp,
 * readVcpEntry and readFaults walk nested objects. parseVcpCodeText is shared by VCP keys and code
 * lists, so both take the same "0x10" spelling.
 */
#include "platform/hardware/detail/monitor_description.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/core/detail/json_fields.h"

namespace platform::hardware_detail {
namespace {

using nlohmann::json;
using core_detail::JsonField;

// A whole number within [low, high], named in the reason when it is not.
auto integerIn(std::int64_t low, std::int64_t high) {
  // Captures the bounds by value and returns a reusable reader, so one integerIn(0, 65535) serves
  // several fields, as in readVcpEntry.
  return [=](const JsonField& f) {
    return f.integer(low, high, "expected an integer",
                     "expected an integer from " + std::to_string(low) + " to " + std::to_string(high));
  };
}

// A span of time given in milliseconds, in seconds.
Result<double> secondsOf(const JsonField& f) {
  // The upper bound of 3600e3 milliseconds is one hour; 250 gives 0.25 seconds.
  auto ms = f.number(0, 3600e3, "expected a number of milliseconds from 0 to 3600000");
  if (!ms) return ms;
  return *ms / 1000.0;
}

// A VCP code, as a "0x10" text or a number.
Result<std::uint8_t> codeOf(const JsonField& f) {
  // Text must parse as a code; any other JSON value must be an integer from 0 to 255.
  if (f.value().is_string()) {
    if (auto c = parseVcpCodeText(f.value().get<std::string>())) return *c;
    return f.fail("expected a VCP code such as \"0x10\"");
  }
  auto n = integerIn(0, 255)(f);
  // The error is moved into a new failure because Result<std::uint8_t> is a different type from
  // the integer reader's result.
  if (!n) return failure(std::move(n).error());
  return static_cast<std::uint8_t>(*n);
}

Result<VcpEntry> readVcpEntry(const JsonField& v) {
  VcpEntry entry;
  const auto value = integerIn(0, 65535);
  auto read = inOrder([&] { return v.onlyKeys({"current", "max", "factory", "writable", "type"}); },
                      [&] { return v.set("max", entry.maximum, value); },
                      [&] { return v.set("current", entry.current, value); },
                      [&] {
                        // Factory is seeded with the current value before it is read, so a given
                        // "factory" key overrides it.
                        entry.factory = entry.current;
                        return v.set("factory", entry.factory, value);
                      },
                      [&] { return v.set("writable", entry.writable, &JsonField::boolean); },
                      [&] { return v.set("type", entry.type, integerIn(0, 255)); });
  if (!read) return failure(std::move(read).error());
  // The bounds are checked only after every field is read, so key order does not matter;
  // {"current": 80, "max": 50} fails at "current".
  if (entry.current > entry.maximum) return v.failAt("current", "is above max");
  if (entry.factory > entry.maximum) return v.failAt("factory", "is above max");
  return entry;
}

Result<void> readFaults(const JsonField& v, MonitorDescription& d) {
  auto known =
      v.onlyKeys({"noAnswer", "unsupported", "garbage", "badChecksum", "ignoreWrites", "slow", "vanishAfter"});
  if (!known) return known;
  // "unsupported" and "vanishAfter" are not on/off switches and are read separately below.
  const std::pair<const char*, MonitorFault> switches[] = {{"noAnswer", MonitorFault::noAnswer},
                                                           {"garbage", MonitorFault::garbage},
                                                           {"badChecksum", MonitorFault::badChecksum},
                                                           {"ignoreWrites", MonitorFault::ignoreWrites},
                                                           {"slow", MonitorFault::slow}};
  for (auto& [key, fault] : switches) {
    bool on = false;
    if (auto read = v.set(key, on, &JsonField::boolean); !read) return read;
    // A false switch adds nothing and removes nothing from d.faults.
    if (on) d.faults.insert(fault);
  }
  if (auto read = v.setUnlessNull("vanishAfter", d.vanishAfter, integerIn(0, 1000000000)); !read) return read;
  std::vector<std::uint8_t> unsupported;
  const auto codes = [](const JsonField& list) { return list.elements("expected a list of VCP codes", codeOf); };
  if (auto read = v.set("unsupported", unsupported, codes); !read) return read;
  // Repeated codes in the list collapse into one entry of the set.
  d.unsupported.insert(unsupported.begin(), unsupported.end());
  return {};
}

// The VCP codes the monitor supports, each once, with their values.
Result<void> readVcp(const JsonField& ddc, MonitorDescription& d) {
  if (auto given = ddc.required("vcp", "missing (the supported VCP codes)"); !given) return given;
  const JsonField vcp = ddc.member("vcp");
  if (!vcp.value().is_object()) return vcp.fail("expected an object of VCP codes");
  for (auto it = vcp.value().begin(); it != vcp.value().end(); ++it) {
    auto c = parseVcpCodeText(it.key());
    if (!c) return vcp.failAt(it.key(), "expected a VCP code such as \"0x10\" as the key");
    // Two different keys can name one code, such as "0x10" and "0X10", so duplicates are caught
    // here rather than by JSON.
    if (d.vcp.count(*c)) return vcp.failAt(it.key(), "the same code is given twice");
    auto entry = readVcpEntry(vcp.member(it.key()));
    if (!entry) return failure(std::move(entry).error());
    d.vcp[*c] = *entry;
  }
  return {};
}

Result<NotReadyAnswer> notReadyAnswerOf(const JsonField& f) {
  if (f.value() == "nak") return NotReadyAnswer::nak;
  if (f.value() == "nullMessage") return NotReadyAnswer::nullMessage;
  return f.fail("expected \"nak\" or \"nullMessage\"");
}

// The bus the monitor answers on, one of its framebuffer's buses.
Result<void> readBus(const JsonField& ddc, MonitorDescription& d) {
  // busCount is read before bus so the check below can compare them.
  auto read = inOrder([&] { return ddc.set("busCount", d.busCount, integerIn(1, 16)); },
                      [&] { return ddc.set("bus", d.bus, integerIn(0, 15)); });
  if (!read) return read;
  // With busCount 2, bus 2 fails and bus 1 passes.
  if (d.bus >= d.busCount) return ddc.failAt("bus", "must be below busCount (" + std::to_string(d.busCount) + ")");
  return {};
}

}  // namespace

std::optional<std::uint8_t> parseVcpCodeText(const std::string& text) {
  // Only "0x" or "0X" followed by one or two hex digits passes, so the value always fits in a
  // byte.
  if (text.size() < 3 || text.size() > 4 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // For "0x1F": 1 first, then 1 * 16 + 15 = 31.
    value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  return static_cast<std::uint8_t>(value);
}

Result<MonitorDescription> parseMonitorDescription(const nlohmann::json& section, const std::string& where) {
  const JsonField ddc = JsonField::at(section, where);
  MonitorDescription d;
  // Narrows each list element to 16 bits after the range check.
  const auto input = [](const JsonField& f) -> Result<std::uint16_t> {
    auto n = integerIn(0, 65535)(f);
    if (!n) return failure(std::move(n).error());
    return static_cast<std::uint16_t>(*n);
  };
  auto read = inOrder(
      [&] {
        return ddc.onlyKeys({"bus", "busCount", "replyDelayMs", "notReady", "vcp", "inputs", "silentOffInput",
                             "revertAfterMs", "faults"});
      },
      [&] { return readBus(ddc, d); }, [&] { return ddc.set("replyDelayMs", d.replyDelaySeconds, secondsOf); },
      [&] { return ddc.set("notReady", d.notReadyAnswer, notReadyAnswerOf); }, [&] { return readVcp(ddc, d); },
      [&] {
        return ddc.set("inputs", d.inputs,
                       [&](const JsonField& list) { return list.elements("expected a list of input values", input); });
      },
      [&] { return ddc.set("silentOffInput", d.silentOffInput, &JsonField::boolean); },
      [&] { return ddc.setUnlessNull("revertAfterMs", d.revertAfterSeconds, secondsOf); },
      [&] { return ddc.ifGiven("faults", [&](const JsonField& faults) { return readFaults(faults, d); }); });
  if (!read) return failure(std::move(read).error());
  return d;
}

}  // namespace platform::hardware_detail
