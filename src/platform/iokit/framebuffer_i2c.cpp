/*
 * Implements the framebuffer I2C calls over the shared registry state: counting and copying a
 * framebuffer's bus interfaces, opening and closing connections on them, and sending one request
 * per call to the simulated monitor. A caller copies an interface, which takes a reference, then
 * opens a connection, sends requests and closes it; the close lets a terminated display's services
 * be collected. Each call holds the registry mutex for its whole run, except a send, which
 * releases it during the reply delay and looks the interface up again afterwards. Faults set per
 * framebuffer and per bus make chosen calls fail, and every send leaves one trace entry.
 */
#include "platform/iokit/framebuffer_i2c.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "platform/iokit/detail/registry_state.h"
#include "platform/system/system_info.h"

namespace platform {

using iokit_detail::Framebuffer;
using iokit_detail::Node;
using iokit_detail::Role;
using iokit_detail::state;

namespace {

// The live framebuffer behind a handle, or the status to report.
IOReturn liveFramebuffer(IOService framebuffer, Framebuffer*& fb) {
  // Gives badArgument for an unknown or non-framebuffer handle and noDevice for a terminated one;
  // fb is set only on success.
  auto& s = state();
  const Node* n = s.node(framebuffer);
  if (!n || n->role != Role::framebuffer) return IOReturn::badArgument;
  if (n->terminated) return IOReturn::noDevice;
  fb = &s.framebuffers.at(framebuffer);
  return IOReturn::success;
}

bool advertises(const Node& interface, std::uint32_t type) {
  // A skipped phase always counts as offered.
  if (type == kI2CNoTransactionType) return true;
  auto it = interface.properties.find("IOI2CTransactionTypes");
  // The property is a bitmask indexed by type, so a mask of 0b1010 offers types 1 and 3. Types of
  // 64 and above are refused before the shift.
  if (it == interface.properties.end() || type >= 64) return false;
  const auto mask = it->second.numberAsInteger();
  return mask && ((static_cast<std::uint64_t>(*mask) >> type) & 1u);
}

// The one Mac whose DisplayPort-to-HDMI converter puts a display's DDC/CI at
// 0x16E: read at every request, since both the model and the location can change.
bool aliasAddressing(const Framebuffer& fb) {
  const auto model = platformExpertModel();
  if (!model || model->find("Macmini8,1") == std::string::npos) return false;
  const Node* display = state().node(fb.display);
  // Both conditions must hold: the model contains "Macmini8,1", and the display's location
  // contains that GPU path.
  auto it = display->properties.find("IODisplayLocation");
  return it != display->properties.end() && it->second.isString() &&
         it->second.asString()->find("IGPU@2/AppleIntelFramebuffer@2") != std::string::npos;
}

}  // namespace

IOReturn ioFramebufferGetI2CInterfaceCount(IOService framebuffer, std::uint32_t& count) {
  std::lock_guard lock(state().mutex);
  // Zeroed first, so every failure leaves a count of 0.
  count = 0;
  Framebuffer* fb = nullptr;
  if (auto r = liveFramebuffer(framebuffer, fb); r != IOReturn::success) return r;
  if (fb->countFails) return IOReturn::error;
  count = static_cast<std::uint32_t>(fb->interfaces.size());
  return IOReturn::success;
}

IOReturn ioFramebufferCopyI2CInterfaceForBus(IOService framebuffer, std::uint32_t bus, IOService& interface) {
  std::lock_guard lock(state().mutex);
  interface = kIONullObject;
  Framebuffer* fb = nullptr;
  if (auto r = liveFramebuffer(framebuffer, fb); r != IOReturn::success) return r;
  if (bus >= fb->interfaces.size()) return IOReturn::badArgument;
  // operator[] adds a default, fault-free entry for a bus that has no configured faults.
  if (fb->busFaults[bus].copyFails) return IOReturn::error;
  interface = fb->interfaces[bus];
  // The caller now holds this reference, which keeps a terminated display from being collected.
  ++state().node(interface)->references;
  return IOReturn::success;
}

IOReturn ioI2CInterfaceOpen(IOService interface, std::uint32_t, I2CConnection& connection) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  connection = 0;
  const Node* n = s.node(interface);
  if (!n || n->role != Role::i2cInterface) return IOReturn::badArgument;
  if (n->terminated) return IOReturn::noDevice;
  if (s.framebuffers.at(n->framebuffer).busFaults[n->bus].openFails) return IOReturn::error;
  // Connections draw from the object handle counter, so a connection never equals any registry
  // handle.
  connection = s.nextHandle++;
  s.connections[connection] = interface;
  return IOReturn::success;
}

IOReturn ioI2CInterfaceClose(I2CConnection connection, std::uint32_t) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  auto open = s.connections.find(connection);
  if (open == s.connections.end()) {
    // Counts closes of unknown or already closed connections.
    ++s.badCloses;
    return IOReturn::notOpen;
  }
  const IOObject interface = open->second;
  s.connections.erase(open);
  // A bus of a display that left goes once nothing holds it or its display's other services.
  if (const Node* n = s.node(interface); n && n->terminated) s.collect(n->framebuffer);
  return IOReturn::success;
}

IOReturn ioI2CSendRequest(I2CConnection connection, std::uint32_t, I2CRequest& request) {
  std::unique_lock lock(state().mutex);
  auto& s = state();
  sim::I2CTraceEntry trace;
  // Both times start equal; replyTime moves only if the reply phase is reached.
  trace.time = trace.replyTime = secondsSinceReferenceDate();
  trace.queue = currentQueueLabel();
  trace.sendTransactionType = request.sendTransactionType;
  trace.sendAddress = request.sendAddress;
  trace.replyTransactionType = request.replyTransactionType;
  trace.replyAddress = request.replyAddress;
  trace.replySubAddress = request.replySubAddress;
  trace.minReplyDelay = request.minReplyDelay;
  // Every call leaves one line in the trace, however it ends.
  auto finish = [&](IOReturn call, IOReturn result, std::string note) {
    trace.callResult = call;
    trace.requestResult = result;
    // request.result is written only when the call itself succeeds; failing calls leave it
    // untouched.
    if (call == IOReturn::success) request.result = result;
    // Notes are joined with "; ", so the write note is followed by the read note.
    if (!note.empty()) trace.note = trace.note.empty() ? note : trace.note + "; " + note;
    s.trace.push_back(std::move(trace));
    return call;
  };

  auto conn = s.connections.find(connection);
  if (conn == s.connections.end()) return finish(IOReturn::notOpen, IOReturn::notOpen, "connection not open");
  const IOObject interface = conn->second;
  // An open connection keeps collect from erasing its interface, so this lookup finds the node.
  const Node& in = *s.node(interface);
  Framebuffer& fb = s.framebuffers.at(in.framebuffer);
  trace.displayID = fb.displayID;
  trace.framebuffer = in.framebuffer;
  trace.bus = in.bus;
  if (in.terminated) return finish(IOReturn::noDevice, IOReturn::noDevice, "display unplugged");
  if (fb.busFaults[in.bus].sendFails) return finish(IOReturn::error, IOReturn::error, "send call fails");
  // Byte counts larger than their buffers fail before any byte is read.
  if (request.sendBytes > request.sendBuffer.size() || request.replyBytes > request.replyBuffer.size())
    return finish(IOReturn::badArgument, IOReturn::badArgument, "buffer shorter than its byte count");
  const std::span<const std::uint8_t> sent(request.sendBuffer.data(), request.sendBytes);
  if (request.sendTransactionType != kI2CNoTransactionType) trace.sent.assign(sent.begin(), sent.end());
  // Both phases must be offered by the interface, and the send type may be at most the simple
  // type. Otherwise the call succeeds and request.result is unsupported.
  if (!advertises(in, request.sendTransactionType) || !advertises(in, request.replyTransactionType) ||
      request.sendTransactionType > kI2CSimpleTransactionType)
    return finish(IOReturn::success, IOReturn::unsupported, "transaction type not offered by the interface");

  // Only the bus the monitor sits on has a device on it.
  std::shared_ptr<iokit_detail::BusDevice> monitor = fb.monitor && fb.monitor->bus() == in.bus ? fb.monitor : nullptr;
  const bool alias = aliasAddressing(fb);
  iokit_detail::BusTransaction t;
  // The transaction begins once, so its conditions hold for both phases.
  if (monitor) t = monitor->begin(trace.time);

  if (request.sendTransactionType != kI2CNoTransactionType) {
    auto answer = monitor ? monitor->write(t, request.sendAddress, sent, trace.time, alias)
                          : iokit_detail::BusAnswer{false, "nak: nothing on this bus"};
    trace.note = answer.note;
    // A refused write gives notResponding, and the reply phase is skipped.
    if (!answer.acknowledged) return finish(IOReturn::success, IOReturn::notResponding, "");
  }
  // A write-only request ends here with success.
  if (request.replyTransactionType == kI2CNoTransactionType) return finish(IOReturn::success, IOReturn::success, "");

  if (request.minReplyDelay > 0) {
    // The bus waits between the phases; nothing of the registry is held meanwhile.
    lock.unlock();
    sleepMilliseconds(request.minReplyDelay);
    lock.lock();
  }
  trace.replyTime = secondsSinceReferenceDate();
  // Another thread may have terminated the display or closed the connection while the lock was
  // released, so the interface is looked up again. The monitor is held by its own shared_ptr.
  const Node* again = s.node(interface);
  if (!again || again->terminated) return finish(IOReturn::success, IOReturn::notResponding, "display unplugged");
  // A plain read sends no sub-address; the DDC/CI reply types send the host's.
  const std::uint32_t sub = request.replyTransactionType == kI2CSimpleTransactionType ? iokit_detail::kHostAddress
                                                                                        : request.replySubAddress;
  // Sized to replyBytes and zero-filled; the caller's buffer changes only on an acknowledged read.
  std::vector<std::uint8_t> reply(request.replyBytes);
  auto answer = monitor ? monitor->read(t, request.replyAddress, sub, reply, trace.replyTime)
                        : iokit_detail::BusAnswer{false, "nak: nothing on this bus"};
  // A refused read leaves the caller's buffer as it was and receives nothing.
  if (answer.acknowledged) {
    // Copies replyBytes bytes, which fit, since the earlier check caps replyBytes at the buffer
    // size.
    std::copy(reply.begin(), reply.end(), request.replyBuffer.begin());
    trace.received = std::move(reply);
  }
  return finish(IOReturn::success, answer.acknowledged ? IOReturn::success : IOReturn::notResponding, answer.note);
}

}  // namespace platform
