// The dummies as a set: creating them, keeping their serials in the settings,
// restoring them at launch and discarding them; and the window server's
// virtual display behind a dummy (or behind the temporary sleep display).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/virtual_display.h"
#include "virtual/dummy.h"

namespace orvane {

// Makes a dummy (Dummy::init), gives it the next tag number and appends it to
// the device list; its tag number, or none when no tag number is left.
std::optional<std::int64_t> addDummy(std::int64_t aspectWidth, std::int64_t aspectHeight, std::int64_t multiplierStep,
                                     std::optional<std::uint32_t> serial, Dummy::InitialConnection connection,
                                     const std::optional<std::string>& customName);
// Makes a dummy for every serial of "dummySerialList", in list order; in safe
// mode none connects and each stores "isConnected" false.
void restoreDummies();
// Writes the serials of the dummies, by ascending tag number, to
// "dummySerialList", and removes every setting of a serial the stored list had
// and the new one has not.
void storeDummySerials();
// Disconnects the dummy with this tag number and removes it from the device
// list; its settings stay until storeDummySerials.
void discardDummy(std::int64_t tagNumber);
// The same for every dummy.
void discardAllDummies();
// Disconnects and connects again, in list order, every dummy whose stored
// "isConnected" is true (not only the temporarily disconnected ones).
void reconnectConnectedDummies();

// The association steps of the pass: orientation, connection, mirroring and
// full-screen streams following the associated real displays.
void followAssociatedOrientation();
void enforceAssociatedConnect();
void enforceAssociatedMirror();
void activateAssociatedFullScreenStreams();

// Makes a virtual display of the app (vendor 0xF0F0) with a mode for every
// multiple of the aspect (in steps of `multiplierStep`) whose sides lie within
// 720 (360 with "enableLessThan720p") and 8192 (16384 with "enable16K")
// pixels, or with the one mode of the aspect itself (single mode), and a
// physical size of a 24-inch diagonal. None when the range is empty or a term
// or the step is not positive (logged "Invalid definition for " and the name),
// or when the system refuses (not logged).
enum class SingleMode : bool { no, yes };
enum class Portrait : bool { no, yes };
enum class HiDPI : bool { no, yes };
std::shared_ptr<platform::VirtualDisplay> createVirtualDisplay(std::int64_t aspectWidth, std::int64_t aspectHeight,
                                                               std::int64_t multiplierStep, SingleMode singleMode,
                                                               Portrait portrait, const std::string& name,
                                                               std::uint32_t serialNumber, HiDPI hiDPI,
                                                               const std::vector<double>& refreshRates);

}  // namespace orvane
