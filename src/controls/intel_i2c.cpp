/*
 * Finds the I2C-capable framebuffer service of an external display, builds DDC/CI set and get
 * messages with their checksums, sends them bus by bus, checks replies, and reads EDID over I2C or
 * from the registry. intelService first tries the direct lookup, else matchServicePort walks the
 * framebuffers a ServicePortSearch lists, matching vendor, model, serial and unit;
 * replyTransactionType then picks the reply type the machine's I2C interfaces offer, with one
 * search passed through all these steps. A write goes writeVCP, setVCPMessage, ddcRequest, send
 * for each cycle; a read goes readVCP, getVCPMessage, send, parseVCPReply, retrying malformed
 * replies. Registry objects sit in Held, which releases them at scope end unless handed on.
 */
#include "controls/intel_i2c.h"

#include <cstdio>
#include <string>
#include <utility>

#include "base/log.h"
#include "base/system_queries.h"
#include "platform/core/dispatch.h"
#include "platform/graphics/displays.h"
#include "platform/iokit/registry.h"
#include "platform/iokit/service_for_display.h"

namespace orvane {

using platform::IOReturn;
using platform::IOService;
using Bytes = std::vector<std::uint8_t>;

namespace {

// DDC/CI addresses in the 8-bit form the I2C requests take.
constexpr std::uint32_t kDDCAddress = 0x6E;
constexpr std::uint32_t kDDCAliasAddress = 0x16E;
constexpr std::uint32_t kDDCReplyAddress = 0x6F;
constexpr std::uint32_t kHostAddress = 0x51;
constexpr std::uint32_t kEDIDAddress = 0xA0;
constexpr std::uint32_t kEDIDReplyAddress = 0xA1;
// parseVCPReply reads bytes 0 through 10, so replies need at least this many bytes.
constexpr std::uint32_t kReplyLength = 11;
constexpr std::uint32_t kEDIDBlockLength = 128;
// Caps only the first EDID read; the extension read is sized from the block's own count.
constexpr std::uint32_t kMaxEDIDLength = 4096;

// A DDC/CI message sent to the monitor (at the alias address on the one port that needs it).
platform::I2CRequest ddcRequest(const Bytes& message, bool isDP2HDMIMCDP) {
  platform::I2CRequest request;
  request.sendTransactionType = platform::kI2CSimpleTransactionType;
  // Only the destination differs on the alias port; the message and its checksum stay the same.
  request.sendAddress = isDP2HDMIMCDP ? kDDCAliasAddress : kDDCAddress;
  request.sendBuffer = message;
  request.sendBytes = static_cast<std::uint32_t>(message.size());
  return request;
}

// The model and framebuffer location of the one port whose DDC/CI sits at the alias address.
constexpr const char* kAliasMachineModel = "Macmini8,1";
constexpr const char* kAliasFramebufferLocation = "IGPU@2/AppleIntelFramebuffer@2";

// Releases a registry object when the scope ends, unless it was handed on.
class Held {
 public:
  explicit Held(platform::IOObject object) : object_(object) {}
  // The null object marks "nothing held", both at the start and after handOn.
  ~Held() {
    if (object_ != platform::kIONullObject) platform::ioObjectRelease(object_);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  platform::IOObject get() const { return object_; }
  // Gives the object to the caller and leaves null behind, so the destructor does not release it.
  platform::IOObject handOn() { return std::exchange(object_, platform::kIONullObject); }

 private:
  platform::IOObject object_;
};

std::optional<platform::Dictionary> infoDictionary(IOService service) {
  return platform::ioDisplayCreateInfoDictionary(service, platform::kDisplayOnlyPreferredName);
}

// Whether the framebuffer's info dictionary places it on the one port whose
// DDC/CI answers at the alias address (on the one model that has it).
bool isAliasPort(const platform::Dictionary* info) {
  // The model is checked first, so on any other machine the dictionary is never consulted.
  if (machineModel().find(kAliasMachineModel) == std::string::npos) return false;
  if (!info) return false;
  auto it = info->find("IODisplayLocation");
  const std::string* location = it == info->end() ? nullptr : it->second.asString();
  return location && location->find(kAliasFramebufferLocation) != std::string::npos;
}

bool reportsHDMISink(const platform::Dictionary* info) {
  if (!info) return false;
  auto it = info->find("IODisplayIsHDMISink");
  // Only an integer value of exactly 1 counts; a missing key, other type or other number reads as
  // not a sink.
  return it != info->end() && it->second.isInteger() && it->second.asInteger() == 1;
}

// Two uppercase hex digits per byte, separated by spaces: {0x0A, 0xFF} gives "0A FF".
std::string hexText(const Bytes& bytes) {
  std::string out;
  char buffer[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%02X", bytes[i]);
    if (i) out += ' ';
    out += buffer;
  }
  return out;
}

void logResponse(const Bytes& reply) { log("Response was:", hexText(reply)); }

// The first transaction type an I2C interface of the machine offers for
// DDC/CI replies: the DDC/CI reply type, else the simple one.
std::optional<std::uint32_t> findReplyTransactionType() {
  platform::IOIterator iterator = platform::kIONullObject;
  if (platform::ioServiceGetMatchingServices(platform::serviceNameMatching("IOFramebufferI2CInterface"), iterator) !=
      IOReturn::success)
    return std::nullopt;
  Held heldIterator(iterator);
  // Each interface is released when its iteration ends; the iterator itself is released on return.
  while (platform::IOObject next = platform::ioIteratorNext(iterator)) {
    Held interface(next);
    const auto properties = platform::ioRegistryEntryProperties(next);
    if (!properties) continue;
    auto it = properties->find("IOI2CTransactionTypes");
    if (it == properties->end()) continue;
    const auto number = it->second.numberAsInteger();
    if (!number) continue;
    const auto mask = static_cast<std::uint64_t>(*number);
    // The first interface offering either type decides: the DDC/CI reply type if its bit is set,
    // else the simple type; interfaces without readable properties, the key, or a number are
    // passed over.
    if (mask & (std::uint64_t{1} << platform::kI2CDDCciReplyTransactionType))
      return platform::kI2CDDCciReplyTransactionType;
    if (mask & (std::uint64_t{1} << platform::kI2CSimpleTransactionType)) return platform::kI2CSimpleTransactionType;
  }
  return std::nullopt;
}

}  // namespace

Bytes IntelI2C::setVCPMessage(std::uint8_t command, std::uint16_t value) {
  // The value goes high byte first, then low byte: 0x0132 becomes 0x01, 0x32.
  Bytes message{0x51, 0x84, 0x03, command, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
  // The checksum is seeded with the DDC address and XORed over all six bytes, then appended,
  // giving seven bytes.
  std::uint8_t checksum = kDDCAddress;
  for (auto b : message) checksum ^= b;
  message.push_back(checksum);
  return message;
}

Bytes IntelI2C::getVCPMessage(std::uint8_t command) {
  Bytes message{0x51, 0x82, 0x01, command};
  // Same checksum scheme over four bytes, giving a five-byte message.
  std::uint8_t checksum = kDDCAddress;
  for (auto b : message) checksum ^= b;
  message.push_back(checksum);
  return message;
}

std::optional<IntelI2C::IntelService> IntelI2C::intelService(std::uint32_t displayID) {
  ServicePortSearch search;
  return intelService(displayID, search);
}

std::optional<IntelI2C::IntelService> IntelI2C::intelService(std::uint32_t displayID, ServicePortSearch& search) {
  std::optional<IOService> port;
  // A built-in display is never given a port and ends with the "Could not get service port" log.
  if (!platform::displayIsBuiltin(displayID)) {
    if (IOService direct = platform::serviceForDisplayNumber(displayID); direct != platform::kIONullObject) {
      log("Using CGSServiceForDisplayNumber to acquire service port for", displayID);
      port = direct;
    } else if (auto matched = matchServicePort(displayID, search)) {
      // The matched framebuffer was retained by matchServicePort; Held releases it unless it has
      // I2C interfaces and is handed on.
      Held candidate(*matched);
      std::uint32_t count = 0;
      if (platform::ioFramebufferGetI2CInterfaceCount(candidate.get(), count) != IOReturn::success || count == 0)
        log("No service port found for display with ID", displayID);
      else
        port = candidate.handOn();
    }
  }
  if (!port) {
    log("Could not get service port for ", displayID);
    return std::nullopt;
  }
  // From here the port is released on any failure and handed to the record only on success.
  Held service(*port);
  // Found with the same search, so any reply type it already holds is reused.
  const auto type = replyTransactionType(search);
  if (!type) {
    log("Could not get service port, no supported reply transaction type found for display with ID", displayID);
    return std::nullopt;
  }
  log("Service port", service.get(), "found for display with ID", displayID);
  IntelService record;
  record.displayID = displayID;
  record.replyTransactionType = *type;
  // Both flags use the search's info dictionary for this service.
  record.isDP2HDMIMCDP = isAliasPort(search.infoDictionary(service.get()));
  record.isHDMISink = reportsHDMISink(search.infoDictionary(service.get()));
  record.service = service.handOn();
  return record;
}

std::optional<IOService> IntelI2C::matchServicePort(std::uint32_t displayID) {
  ServicePortSearch search;
  return matchServicePort(displayID, search);
}

std::optional<IOService> IntelI2C::matchServicePort(std::uint32_t displayID, ServicePortSearch& search) {
  // An empty framebuffer listing ends the match before any display numbers are fetched.
  if (!search.begin()) {
    log("No matching services found for display with ID", displayID);
    return std::nullopt;
  }
  const std::uint32_t vendor = platform::displayVendorNumber(displayID);
  const std::uint32_t model = platform::displayModelNumber(displayID);
  const std::uint32_t serial = platform::displaySerialNumber(displayID);
  // The walk stops at the first index for which the search has no framebuffer.
  for (std::size_t index = 0; const auto* listed = search.framebuffer(index); ++index) {
    const auto& framebuffer = *listed;
    const std::int64_t serviceVendor = framebuffer.vendor;
    // Each mismatch is logged and the next framebuffer tried; vendor and model are compared as
    // 64-bit numbers.
    if (serviceVendor != static_cast<std::int64_t>(vendor)) {
      log("Service port vendor ID", serviceVendor, "differs from display vendor ID", vendor);
      continue;
    }
    const std::int64_t serviceModel = framebuffer.model;
    if (serviceModel != static_cast<std::int64_t>(model)) {
      log("Service port product ID", serviceModel, "differs from display product ID", model);
      continue;
    }
    const std::uint32_t serviceSerial = framebuffer.serial;
    if (serviceSerial != serial) {
      log("Service port serial number", serviceSerial, "differs from display serial number", serial);
      continue;
    }
    using LocationUnit = ServicePortSearch::LocationUnit;
    // A framebuffer whose location could not be read never matches; one located by number must
    // also have the display's unit number.
    if (framebuffer.location == LocationUnit::unreadable) continue;
    if (framebuffer.location == LocationUnit::number && framebuffer.unit != platform::displayUnitNumber(displayID))
      continue;
    // A framebuffer gone since the search listed it is passed over, as a
    // fresh walk would not have listed it.
    if (!platform::ioRegistryEntryProperties(framebuffer.service) ||
        platform::ioObjectRetain(framebuffer.service) != IOReturn::success)
      continue;
    log("Vendor ID: ", vendor, ", Product ID: ", model, ", Serial Number: ", serial);
    // Returned retained; the caller owns the reference and must release it.
    return framebuffer.service;
  }
  log("No service port found for display with ID", displayID);
  return std::nullopt;
}

std::optional<std::uint32_t> IntelI2C::replyTransactionType() {
  ServicePortSearch search;
  return replyTransactionType(search);
}

std::optional<std::uint32_t> IntelI2C::replyTransactionType(ServicePortSearch& search) {
  // The transaction type is looked up only when the search holds no result yet.
  if (!search.replyTransactionType) search.replyTransactionType = findReplyTransactionType();
  const auto type = *search.replyTransactionType;
  if (type == platform::kI2CDDCciReplyTransactionType) log("kIOI2CDDCciReplyTransactionType is supported");
  if (type == platform::kI2CSimpleTransactionType) log("kIOI2CSimpleTransactionType is supported");
  return type;
}


bool IntelI2C::isDP2HDMIMCDP(IOService service) {
  // The model is checked before the info dictionary is fetched, so other machines skip the
  // registry query.
  if (machineModel().find(kAliasMachineModel) == std::string::npos) return false;
  const auto info = infoDictionary(service);
  return isAliasPort(info ? &*info : nullptr);
}

bool IntelI2C::isHDMISink(IOService service) {
  const auto info = infoDictionary(service);
  return reportsHDMISink(info ? &*info : nullptr);
}

bool IntelI2C::send(IOService service, platform::I2CRequest& request, std::optional<std::uint32_t> delayMicroseconds) {
  // The optional delay is slept once before the first bus is tried.
  if (delayMicroseconds) platform::sleepMicroseconds(*delayMicroseconds);
  std::uint32_t count = 0;
  if (platform::ioFramebufferGetI2CInterfaceCount(service, count) != IOReturn::success) {
    log("Failed to get interface count for framebuffer with ID", service);
    return false;
  }
  // Buses are tried in order and the first one that accepts the request and reports success ends
  // the loop; a count of 0 gives false.
  for (std::uint32_t bus = 0; bus < count; ++bus) {
    IOService interfaceObject = platform::kIONullObject;
    if (platform::ioFramebufferCopyI2CInterfaceForBus(service, bus, interfaceObject) != IOReturn::success) {
      log("Failed to get interface", bus, "for framebuffer with ID", service);
      continue;
    }
    Held interface(interfaceObject);
    platform::I2CConnection connection = 0;
    if (platform::ioI2CInterfaceOpen(interface.get(), 0, connection) != IOReturn::success) {
      log("Failed to connect to interface", bus, "for framebuffer with ID", service);
      continue;
    }
    const IOReturn call = platform::ioI2CSendRequest(connection, 0, request);
    // Closed before the result is judged, so every opened connection is closed whether or not the
    // call worked.
    platform::ioI2CInterfaceClose(connection, 0);
    if (call != IOReturn::success) {
      log("Failed to send request to interface", bus, "for framebuffer with ID", service);
      continue;
    }
    // The call itself can succeed while the request reports failure; both must succeed.
    if (request.result != IOReturn::success) {
      log("Request to interface", bus, "for framebuffer with ID", service, "did not return success");
      continue;
    }
    return true;
  }
  return false;
}

bool IntelI2C::writeVCP(IOService service, std::uint8_t command, std::uint16_t value, std::uint32_t sendDelayMicroseconds,
                        std::uint32_t writeDelayMicroseconds, std::uint8_t cycles, bool isDP2HDMIMCDP) {
  const Bytes message = setVCPMessage(command, value);
  bool anySucceeded = false;
  // At least one cycle, whatever the caller asked for.
  const int total = std::max<int>(cycles, 1);
  // Each cycle sleeps the write delay, then send sleeps the send delay; e.g. 3 cycles of 1000 and
  // 500 µs wait 4500 µs in all.
  for (int cycle = 1; cycle <= total; ++cycle) {
    platform::sleepMicroseconds(writeDelayMicroseconds);
    platform::I2CRequest request = ddcRequest(message, isDP2HDMIMCDP);
    // A write expects no reply.
    request.replyTransactionType = platform::kI2CNoTransactionType;
    if (send(service, request, sendDelayMicroseconds)) anySucceeded = true;
  }
  // True when at least one cycle reached the monitor; later failures do not undo an earlier
  // success.
  return anySucceeded;
}

std::optional<IntelI2C::VCPReading> IntelI2C::readVCP(IOService service, std::uint32_t replyTransactionType,
                                                      std::uint8_t command, std::uint8_t tries,
                                                      std::uint32_t readDelayMicroseconds,
                                                      std::uint32_t sendDelayMicroseconds,
                                                      std::uint32_t writeDelayMicroseconds, bool isDP2HDMIMCDP) {
  const Bytes message = getVCPMessage(command);
  // Tries of 0 still make one attempt.
  const int total = std::max<int>(tries, 1);
  for (int attempt = 1; attempt <= total; ++attempt) {
    platform::sleepMicroseconds(writeDelayMicroseconds);
    platform::sleepMicroseconds(sendDelayMicroseconds);
    platform::I2CRequest request = ddcRequest(message, isDP2HDMIMCDP);
    request.replyTransactionType = replyTransactionType;
    request.replyAddress = kDDCReplyAddress;
    request.replySubAddress = kHostAddress;
    // The read delay is in microseconds but the request takes milliseconds: 30000 µs gives 30, and
    // anything under 1000 gives 0.
    request.minReplyDelay = readDelayMicroseconds / 1000;
    request.replyBuffer.assign(kReplyLength, 0);
    request.replyBytes = kReplyLength;
    if (!send(service, request, sendDelayMicroseconds)) continue;
    const auto reading = parseVCPReply(request.replyBuffer, command);
    // A monitor that reports the code as unsupported is not asked again; a failed send or
    // malformed reply uses up one attempt and retries.
    if (!reading && reading.error() == ReplyFault::unsupported) return std::nullopt;
    if (!reading) continue;
    if (attempt > 1) log("Reading", command, "took", attempt, "tries");
    return *reading;
  }
  return std::nullopt;
}

platform::Result<IntelI2C::VCPReading, IntelI2C::ReplyFault> IntelI2C::parseVCPReply(
    std::span<const std::uint8_t> reply, std::uint8_t command) {
  const Bytes bytes(reply.begin(), reply.end());
  // Shorter replies, a checksum mismatch or a wrong response type are malformed and may be
  // retried; a nonzero result byte is unsupported and is final.
  if (reply.size() < kReplyLength) {
    log("Reply for", command, "is too short:", reply.size(), "bytes");
    logResponse(bytes);
    return platform::failure(ReplyFault::malformed);
  }
  // The reply checksum is seeded with 0x50 and XORed over bytes 0 to 9; it must equal byte 10.
  std::uint8_t checksum = 0x50;
  for (std::size_t i = 0; i < 10; ++i) checksum ^= reply[i];
  if (checksum != reply[10]) {
    log("Checksum of reply does not match. Expected", reply[10], ", got", checksum);
    logResponse(bytes);
    return platform::failure(ReplyFault::malformed);
  }
  if (reply[2] != 0x02) {
    log("Got wrong response type for", command, ". Expected", 2, ", got", reply[2]);
    logResponse(bytes);
    return platform::failure(ReplyFault::malformed);
  }
  if (reply[3] != 0) {
    log("Reading", command, "is not supported");
    return platform::failure(ReplyFault::unsupported);
  }
  // The reading is built from byte 9 and byte 7 of the reply.
  return VCPReading{reply[9], reply[7]};
}

std::optional<Bytes> IntelI2C::readEDIDBlock(std::uint32_t length, std::uint8_t offset, IOService service) {
  // A zero length reads nothing and fails.
  if (length == 0) return std::nullopt;
  platform::I2CRequest request;
  request.sendTransactionType = platform::kI2CSimpleTransactionType;
  request.sendAddress = kEDIDAddress;
  // The one-byte offset is written first, then length bytes are read back from the EDID reply
  // address.
  request.sendBuffer = {offset};
  request.sendBytes = 1;
  request.replyTransactionType = platform::kI2CSimpleTransactionType;
  request.replyAddress = kEDIDReplyAddress;
  request.replyBuffer.assign(length, 0);
  request.replyBytes = length;
  if (!send(service, request)) return std::nullopt;
  request.replyBuffer.resize(length);
  return std::move(request.replyBuffer);
}

std::optional<Bytes> IntelI2C::readEDID(IOService service, std::uint32_t length, bool wholeEDID) {
  // A whole EDID always reads the 128-byte base block first and ignores `length`.
  const std::uint32_t first = wholeEDID ? kEDIDBlockLength : length;
  // A length outside what EDID memory can hold is a caller's mistake: nothing is read.
  std::optional<Bytes> base =
      first >= 1 && first <= kMaxEDIDLength ? readEDIDBlock(first, 0, service) : std::nullopt;
  if (!base) {
    log("Failed reading EDID for display via I2C");
    return std::nullopt;
  }
  // Byte 126 of the base block counts the extension blocks; e.g. 2 reads 256 more bytes from
  // offset 128, giving 384 in all.
  if (wholeEDID && (*base)[126] > 0) {
    const std::uint32_t extensions = (*base)[126];
    // All extensions come in one request starting right after the base block.
    auto rest = readEDIDBlock(kEDIDBlockLength * extensions, kEDIDBlockLength, service);
    if (!rest) {
      log("Failed reading EDID extensions for display via I2C");
      // A failed extension read discards the base block too.
      return std::nullopt;
    }
    log("Succeeded reading EDID data with extensions via I2C");
    base->insert(base->end(), rest->begin(), rest->end());
    return base;
  }
  log("Succeeded reading EDID data");
  return base;
}

std::optional<Bytes> IntelI2C::registryEDID(IOService service) {
  const auto info = infoDictionary(service);
  if (info) {
    // The whole info dictionary is logged before the EDID entry is looked up.
    log(platform::Value(*info));
    auto it = info->find("IODisplayEDIDOriginal");
    // Only data under IODisplayEDIDOriginal counts; any other type falls through to the failure
    // log.
    if (it != info->end() && it->second.isData()) return *it->second.asData();
  }
  log("No EDID found by getting IODisplayEDIDOriginal");
  return std::nullopt;
}

}  // namespace orvane
