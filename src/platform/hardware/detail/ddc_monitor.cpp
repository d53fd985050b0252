/*
 * Simulates a monitor on an I2C bus. It serves EDID bytes through an eight-bit pointer that wraps,
 * and it checks DDC/CI get and set requests for source, length and checksum. Each bus transaction
 * starts with begin, which applies due reverts, advances the vanish countdown and captures the
 * active faults as bits; write and read then consult those bits. A get request leaves a pending
 * reply, which a later read returns once the reply delay has passed and which any later message
 * drops. Bus writes, reverts and setValue all change values through store, which tells the
 * memory-changed callback about kept codes.
 */
#include "platform/hardware/detail/ddc_monitor.h"

#include <algorithm>
#include <cstdio>

namespace platform::hardware_detail {
namespace {

constexpr std::uint8_t kGetVcp = 0x01;
constexpr std::uint8_t kGetVcpReply = 0x02;
constexpr std::uint8_t kSetVcp = 0x03;
constexpr std::uint8_t kFactoryReset = 0x04;
constexpr std::uint8_t kInputSource = 0x60;
constexpr std::uint8_t kMute = 0x8D;
constexpr std::uint8_t kPowerMode = 0xD6;
constexpr std::uint8_t kPowerOn = 1;

// Formats with at least two uppercase hex digits, for the notes returned with each answer.
std::string hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

BusAnswer nak(std::string note) { return {false, std::move(note)}; }
BusAnswer ack(std::string note) { return {true, std::move(note)}; }

// What the display sends when it has nothing to say: source, length 0, checksum.
constexpr std::uint8_t kNullMessage[] = {0x6E, 0x80, 0xBE};

}  // namespace

DdcMonitor::DdcMonitor(std::optional<MonitorDescription> ddc, std::vector<std::uint8_t> edid)
    : ddc_(std::move(ddc)), edid_(std::move(edid)) {
  if (ddc_) {
    // Faults listed in the description start on with no count, so they stay on until setFault
    // clears them.
    for (auto f : ddc_->faults) faults_[f] = std::nullopt;
    if (ddc_->vanishAfter) vanish(*ddc_->vanishAfter);
  }
}

DdcMonitor::Transaction DdcMonitor::begin(double now) {
  applyReverts(now);
  // With a countdown of 2, the monitor answers two more transactions and is gone from the third: 2
  // goes to 1, 1 goes to 0, and then 0 clears present_.
  if (vanishCountdown_) {
    if (*vanishCountdown_ <= 0) {
      present_ = false;
      vanishCountdown_.reset();
    } else {
      --*vanishCountdown_;
    }
  }
  Transaction t;
  t.present = present_;
  for (auto it = faults_.begin(); it != faults_.end();) {
    // A fault on its last counted turn still applies to this transaction; a count of 1 sets the
    // bit once and is then erased.
    t.conditions |= 1u << static_cast<unsigned>(it->first);
    if (it->second && --*it->second <= 0)
      it = faults_.erase(it);
    else
      ++it;
  }
  return t;
}

// EDID writes are served even by a monitor without DDC/CI; only the DDC address needs ddc_.
BusAnswer DdcMonitor::write(const Transaction& t, std::uint32_t address, std::span<const std::uint8_t> bytes,
                            double now, bool aliasAddressing) {
  if (!t.present) return nak("nak: the monitor is gone from the bus");
  if (hasFault(t, MonitorFault::noAnswer)) return nak("nak: the monitor does not answer");
  if (address == kEdidWriteAddress) {
    if (edid_.empty()) return nak("nak: no EDID memory");
    // The first byte sets the EDID read offset; an empty write keeps the old offset.
    if (!bytes.empty()) edidPointer_ = bytes[0];
    return ack("EDID offset " + std::to_string(edidPointer_));
  }
  const std::uint32_t ddcAddress = aliasAddressing ? kDdcAliasAddress : kDdcAddress;
  if (address != ddcAddress || !ddc_) return nak("nak: nothing answers " + hex(address));
  // Checked before parsing, so a silenced monitor does not drop a pending reply.
  if (!answering()) return nak("nak: the monitor shows another input");
  return handleMessage(t, bytes, now);
}

BusAnswer DdcMonitor::handleMessage(const Transaction& t, std::span<const std::uint8_t> m, double now) {
  applyReverts(now);
  // Whatever comes next, an earlier request's reply is no longer on offer.
  pending_.reset();
  if (m.size() < 3) return ack("ignored: message too short");
  if (m[0] != kHostAddress) return ack("ignored: source " + hex(m[0]) + " is not the host");
  // The length byte needs its high bit set, and its low seven bits count the opcode and its
  // arguments. A get request is therefore source, length 2, opcode, code and checksum: five bytes
  // in all.
  const std::size_t length = m[1] & 0x7F;
  if (!(m[1] & 0x80) || length + 3 != m.size()) return ack("ignored: length byte " + hex(m[1]) + " does not fit");
  // The XOR is seeded with the display's address 0x6E, which is not among the message bytes.
  std::uint8_t sum = static_cast<std::uint8_t>(kDdcAddress);
  for (std::size_t i = 0; i + 1 < m.size(); ++i) sum ^= m[i];
  if (sum != m.back()) return ack("ignored: checksum " + hex(m.back()) + ", expected " + hex(sum));
  const std::uint8_t opcode = m[2];
  // The length checks guarantee that m[3] exists, and for a set also m[4] and m[5].
  if (opcode == kGetVcp && length == 2) {
    if (!poweredOn()) return ack("ignored: powered off");
    // Only the latest request is kept, and its reply delay counts from now.
    pending_ = PendingReply{m[3], now};
    return ack("get " + hex(m[3]));
  }
  if (opcode == kSetVcp && length == 4) {
    const auto value = static_cast<std::uint16_t>((m[4] << 8) | m[5]);
    // While the monitor is powered off, only a power-mode set to kPowerOn gets through, so the
    // host can wake it.
    if (!poweredOn() && !(m[3] == kPowerMode && value == kPowerOn)) return ack("ignored: powered off");
    return setVcp(t, m[3], value, now);
  }
  return ack("ignored: opcode " + hex(opcode) + " with length " + std::to_string(length));
}

BusAnswer DdcMonitor::setVcp(const Transaction& t, std::uint8_t code, std::uint16_t value, double now) {
  const std::string what = "set " + hex(code) + " = " + std::to_string(value);
  auto it = ddc_->vcp.find(code);
  // Unsupported and read-only codes are acknowledged but change nothing, so the bus answer alone
  // does not show that the write had no effect.
  if (it == ddc_->vcp.end() || ddc_->unsupported.count(code)) return ack(what + " ignored: unsupported code");
  if (hasFault(t, MonitorFault::ignoreWrites)) return ack(what + " ignored: writes ignored");
  VcpEntry& e = it->second;
  if (!e.writable) return ack(what + " ignored: read-only code");
  switch (code) {
    case kFactoryReset:
      if (value == 0) return ack(what + " ignored: zero does not reset");
      // Every code except the power mode, the input source and the reset itself goes back to its
      // factory value. Clearing the reverts keeps a pending revert from undoing the reset.
      for (auto& [c, entry] : ddc_->vcp)
        if (c != kPowerMode && c != kInputSource && c != kFactoryReset) store(c, entry, entry.factory);
      reverts_.clear();
      return ack(what + ": factory defaults restored");
    case kPowerMode:
      // Only power modes 1 to 5 are accepted; poweredOn treats 2 to 5 as off.
      if (value < 1 || value > 5) return ack(what + " ignored: not a power mode");
      break;
    case kInputSource:
      // An empty input list accepts any input value.
      if (!ddc_->inputs.empty() && std::find(ddc_->inputs.begin(), ddc_->inputs.end(), value) == ddc_->inputs.end())
        return ack(what + " ignored: no such input");
      break;
    case kMute:
      if (value != 1 && value != 2) return ack(what + " ignored: mute takes 1 or 2");
      break;
    default:
      break;
  }
  std::string note = what;
  // A value over the maximum is clamped, not refused: with a maximum of 100, a set to 150 stores
  // 100 and says so in the note.
  if (value > e.maximum) {
    value = e.maximum;
    note += " (kept at the maximum " + std::to_string(e.maximum) + ")";
  }
  if (ddc_->revertAfterSeconds) {
    auto r = reverts_.find(code);
    // A second set before the revert falls due keeps the first original value but restarts the
    // deadline. With current 50, a set to 70 at 0 s, a set to 80 at 3 s and a 10 s revert time, 50
    // returns at 13 s.
    const std::uint16_t original = r == reverts_.end() ? e.current : r->second.value;
    reverts_[code] = Revert{original, now + *ddc_->revertAfterSeconds};
  }
  store(code, e, value);
  return ack(note);
}

BusAnswer DdcMonitor::read(const Transaction& t, std::uint32_t address, std::uint32_t subAddress,
                           std::span<std::uint8_t> out, double now) {
  // Whatever the monitor does not drive, the bus's pull-ups read as ones.
  std::fill(out.begin(), out.end(), 0xFF);
  if (!t.present) return nak("nak: the monitor is gone from the bus");
  if (hasFault(t, MonitorFault::noAnswer)) return nak("nak: the monitor does not answer");
  if (address == kEdidReadAddress) {
    if (edid_.empty()) return nak("nak: no EDID memory");
    const std::uint8_t start = edidPointer_;
    for (auto& b : out) {
      // Offsets past the end of the stored EDID read as 0xFF.
      b = edidPointer_ < edid_.size() ? edid_[edidPointer_] : 0xFF;
      ++edidPointer_;  // the eight-bit address wraps, as the memory's own does
    }
    return ack("EDID " + std::to_string(out.size()) + " bytes from " + std::to_string(start));
  }
  if (address != kDdcReplyAddress || !ddc_) return nak("nak: nothing answers " + hex(address));
  // DDC/CI replies are read with the host's address as the sub-address.
  if (subAddress != kHostAddress) return nak("nak: reply sub-address " + hex(subAddress) + " is not the host's");
  if (!answering()) return nak("nak: the monitor shows another input");
  // Reverts are applied before the reply is built, so the reply shows the reverted value.
  applyReverts(now);
  // With no request pending, or with the monitor powered off, the read gets the null message; a
  // pending request survives power-off until the next message.
  if (!pending_ || !poweredOn()) {
    std::copy_n(kNullMessage, std::min(out.size(), sizeof kNullMessage), out.begin());
    return ack("no reply pending: null message");
  }
  double delay = ddc_->replyDelaySeconds;
  // The slow fault only lengthens the delay, to at least kSlowReplyDelaySeconds.
  if (hasFault(t, MonitorFault::slow)) delay = std::max(delay, kSlowReplyDelaySeconds);
  // Clock readings far from the epoch carry about a microsecond of rounding.
  if (now - pending_->requestedAt < delay - 1e-6) {
    // With a 0.04 s delay, a request made at 10.0 and read at 10.03 is not ready. The request
    // stays pending for a later read, whichever answer is given.
    if (ddc_->notReadyAnswer == NotReadyAnswer::nak) return nak("nak: reply not ready");
    std::copy_n(kNullMessage, std::min(out.size(), sizeof kNullMessage), out.begin());
    return ack("reply not ready: null message");
  }
  std::vector<std::uint8_t> reply = replyFor(pending_->code);
  // A reply is delivered only once; a second read gets the null message.
  pending_.reset();
  std::string note = "reply";
  if (hasFault(t, MonitorFault::garbage)) {
    // Every byte of the reply is replaced with noise from nextNoise.
    for (auto& b : reply) b = nextNoise();
    std::uint8_t sum = 0x50;
    for (std::size_t i = 0; i + 1 < reply.size(); ++i) sum ^= reply[i];
    if (reply.back() == sum) reply.back() ^= 0xA5;  // garbage never passes as a reply
    note = "garbage reply";
  } else if (hasFault(t, MonitorFault::badChecksum)) {
    // All other bytes stay valid, so only the checksum check can catch this reply.
    reply.back() ^= 0xFF;
    note = "reply with a bad checksum";
  }
  // A short buffer takes a prefix of the reply; in a longer one, the bytes past the reply's eleven
  // keep 0xFF.
  std::copy_n(reply.begin(), std::min(out.size(), reply.size()), out.begin());
  return ack(note);
}

std::vector<std::uint8_t> DdcMonitor::replyFor(std::uint8_t code) const {
  // Eleven bytes: the monitor's address, the length, the reply opcode, a status byte, the code,
  // the type, the maximum and current values as big-endian pairs, and the checksum. An unknown or
  // unsupported code keeps byte 3 at 0x01 and all value bytes at zero.
  std::vector<std::uint8_t> r{0x6E, 0x88, kGetVcpReply, 0x01, code, 0, 0, 0, 0, 0, 0};
  auto it = ddc_->vcp.find(code);
  if (it != ddc_->vcp.end() && !ddc_->unsupported.count(code)) {
    const VcpEntry& e = it->second;
    r[3] = 0x00;
    r[5] = e.type;
    // A maximum of 100 with a current value of 50 gives the bytes 0, 100, 0, 50.
    r[6] = static_cast<std::uint8_t>(e.maximum >> 8);
    r[7] = static_cast<std::uint8_t>(e.maximum & 0xFF);
    r[8] = static_cast<std::uint8_t>(e.current >> 8);
    r[9] = static_cast<std::uint8_t>(e.current & 0xFF);
  }
  std::uint8_t sum = 0x50;
  // The checksum covers the first ten bytes and is seeded with 0x50, unlike the address seed used
  // for requests.
  for (int i = 0; i < 10; ++i) sum ^= r[i];
  r[10] = sum;
  return r;
}

void DdcMonitor::applyReverts(double now) {
  if (!ddc_) return;
  for (auto it = reverts_.begin(); it != reverts_.end();) {
    // A revert due within a microsecond of now is applied, the same tolerance read uses for the
    // reply delay.
    if (it->second.dueAt <= now + 1e-6) {
      // Goes through store, so a revert of a kept code calls the memory-changed callback.
      store(it->first, ddc_->vcp[it->first], it->second.value);
      it = reverts_.erase(it);
    } else {
      ++it;
    }
  }
}

std::uint8_t DdcMonitor::nextNoise() {
  // A 32-bit xorshift step from a fixed seed, so garbage replies repeat from run to run; the byte
  // returned is bits 8 to 15.
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  return static_cast<std::uint8_t>(noise_ >> 8);
}

void DdcMonitor::setFault(MonitorFault fault, bool on, std::optional<int> transactions) {
  // Switching off, or a count of zero or less, removes the fault. Otherwise the new count, or no
  // count for a permanent fault, replaces any earlier one.
  if (!on || (transactions && *transactions <= 0))
    faults_.erase(fault);
  else
    faults_[fault] = transactions;
}

void DdcMonitor::setUnsupported(std::uint8_t code, bool unsupported) {
  if (!ddc_) return;
  if (unsupported)
    ddc_->unsupported.insert(code);
  else
    ddc_->unsupported.erase(code);
}

void DdcMonitor::setReplyDelay(double seconds) {
  // Negative delays are stored as 0.
  if (ddc_) ddc_->replyDelaySeconds = std::max(0.0, seconds);
}

void DdcMonitor::setNotReadyAnswer(NotReadyAnswer answer) {
  if (ddc_) ddc_->notReadyAnswer = answer;
}

void DdcMonitor::setRevertAfter(std::optional<double> seconds) {
  if (!ddc_) return;
  ddc_->revertAfterSeconds = seconds;
  // Turning reverts off drops the pending ones, so values already set stay.
  if (!seconds) reverts_.clear();
}

void DdcMonitor::vanish(std::optional<int> afterTransactions) {
  // An empty argument brings the monitor back at once and cancels any countdown.
  if (!afterTransactions) {
    present_ = true;
    vanishCountdown_.reset();
  } else if (*afterTransactions <= 0) {
    present_ = false;
    vanishCountdown_.reset();
  } else {
    vanishCountdown_ = *afterTransactions;
  }
}

bool DdcMonitor::setValue(std::uint8_t code, std::uint16_t value, double now) {
  // Due reverts run first, so one that falls due cannot overwrite the new value later; the code's
  // own pending revert is then cancelled.
  applyReverts(now);
  if (!ddc_) return false;
  auto it = ddc_->vcp.find(code);
  if (it == ddc_->vcp.end()) return false;
  // Clamped to the code's maximum; the power and input checks of setVcp do not apply here.
  store(code, it->second, std::min(value, it->second.maximum));
  reverts_.erase(code);
  return true;
}

namespace {

// Commands rather than settings: the monitor does not keep them.
bool keptInMemory(std::uint8_t code) { return code != kPowerMode && code != kFactoryReset; }

}  // namespace

void DdcMonitor::store(std::uint8_t code, VcpEntry& entry, std::uint16_t value) {
  const bool changed = entry.current != value;
  entry.current = value;
  // Only a real change of a kept code calls the callback; the power mode and the factory reset
  // never do.
  if (changed && keptInMemory(code) && memoryChanged_) memoryChanged_();
}

std::map<std::uint8_t, std::uint16_t> DdcMonitor::storedValues(double now) {
  // Due reverts are applied first, so the map shows what the monitor holds at this moment.
  applyReverts(now);
  std::map<std::uint8_t, std::uint16_t> values;
  if (ddc_)
    for (const auto& [code, entry] : ddc_->vcp)
      if (keptInMemory(code)) values[code] = entry.current;
  return values;
}

std::size_t DdcMonitor::restoreStoredValues(const std::map<std::uint8_t, std::uint16_t>& values) {
  if (!ddc_) return 0;
  std::size_t taken = 0;
  for (const auto& [code, value] : values) {
    auto it = ddc_->vcp.find(code);
    if (it == ddc_->vcp.end() || !keptInMemory(code)) continue;
    // Written directly, not through store, so restoring never calls the memory-changed callback.
    it->second.current = std::min(value, it->second.maximum);
    ++taken;
  }
  return taken;
}

std::optional<VcpEntry> DdcMonitor::entry(std::uint8_t code, double now) {
  applyReverts(now);
  if (!ddc_) return std::nullopt;
  auto it = ddc_->vcp.find(code);
  if (it == ddc_->vcp.end()) return std::nullopt;
  // Returned by value, so changing the result does not change the monitor.
  return it->second;
}

std::map<std::uint8_t, VcpEntry> DdcMonitor::entries(double now) {
  applyReverts(now);
  return ddc_ ? ddc_->vcp : std::map<std::uint8_t, VcpEntry>{};
}

bool DdcMonitor::poweredOn() const {
  if (!ddc_) return true;
  auto it = ddc_->vcp.find(kPowerMode);
  // A monitor without DDC/CI, or without a power-mode code, counts as on; the values 2 to 5 mean
  // off, and any other value means on.
  return it == ddc_->vcp.end() || it->second.current < 2 || it->second.current > 5;
}

bool DdcMonitor::answering() const {
  if (!ddc_ || !ddc_->silentOffInput || ddc_->inputs.empty()) return true;
  auto it = ddc_->vcp.find(kInputSource);
  // With silentOffInput set, the monitor answers only while it shows the first listed input.
  return it == ddc_->vcp.end() || it->second.current == ddc_->inputs.front();
}

}  // namespace platform::hardware_detail
