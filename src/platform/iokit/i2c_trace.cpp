// The inspection side of the I2C buses: the trace of every transaction the
// registry's buses carried, and its one text form.
#include <cctype>
#include <cstdio>
#include <sstream>

#include "platform/iokit/detail/registry_state.h"
#include "platform/sim/i2c_trace.h"

namespace platform::sim {

using iokit_detail::state;

// Copies the whole trace under the registry mutex, so the caller holds a snapshot that later
// transactions do not change.
std::vector<I2CTraceEntry> i2cTrace() {
  std::lock_guard lock(state().mutex);
  return state().trace;
}

// Filters a snapshot from i2cTrace, so the lock is taken once and is not held while filtering;
// matching entries keep their trace order.
std::vector<I2CTraceEntry> i2cTraceOf(std::uint32_t displayID) {
  std::vector<I2CTraceEntry> out;
  for (auto& e : i2cTrace())
    if (e.displayID == displayID) out.push_back(e);
  return out;
}

std::size_t i2cTraceLength() {
  std::lock_guard lock(state().mutex);
  return state().trace.size();
}

// Pairs with i2cTraceLength: note the length, do some work, then ask for the entries from that
// index on. A first at or past the end gives an empty list rather than failing.
std::vector<I2CTraceEntry> i2cTraceFrom(std::size_t first) {
  std::lock_guard lock(state().mutex);
  const auto& trace = state().trace;
  if (first >= trace.size()) return {};
  return {trace.begin() + static_cast<std::ptrdiff_t>(first), trace.end()};
}

void clearI2CTrace() {
  std::lock_guard lock(state().mutex);
  state().trace.clear();
}

// Two upper-case digits per byte, separated by single spaces: {0x6E, 0x51} gives "6E 51", and no
// bytes give "". The 4-byte buffer holds two digits and the terminator.
std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (auto b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

// Reverses hexBytes: each whitespace-separated word must be exactly two hex digits in either case,
// or the whole text is refused. "6e 51" gives {0x6E, 0x51}, "6E5" gives nullopt, and blank text
// gives an empty list, not nullopt.
std::optional<std::vector<std::uint8_t>> parseHexBytes(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    if (word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0])) ||
        !std::isxdigit(static_cast<unsigned char>(word[1])))
      return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
  }
  return out;
}

// A transaction type of 0 means that phase did not happen. The address shown is the send address
// when there is a write, else the reply address. The outcome is checked in this order: a failed
// call, then a failed request, then "ok" for a write-only request, then the bytes received.
std::string describeTraceEntry(const I2CTraceEntry& e, double since) {
  const bool sends = e.sendTransactionType != 0;
  const bool reads = e.replyTransactionType != 0;
  char head[160];
  std::snprintf(head, sizeof head, "t=%.3f queue=%s display=%u bus=%u %s 0x%02X", e.time - since, e.queue.c_str(),
                e.displayID, e.bus, reads ? "read" : "write", sends ? e.sendAddress : e.replyAddress);
  std::string line = head;
  line += " " + (sends && !e.sent.empty() ? hexBytes(e.sent) : std::string("-")) + " -> ";
  if (e.callResult != IOReturn::success)
    line += "fail " + ioReturnName(e.callResult);
  else if (e.requestResult != IOReturn::success)
    line += "fail " + ioReturnName(e.requestResult);
  else if (!reads)
    line += "ok";
  else
    line += e.received.empty() ? std::string("-") : hexBytes(e.received);
  if (!e.note.empty()) line += " | " + e.note;
  return line;
}

}  // namespace platform::sim
