// What start-up, the reconfiguration pass and the observers ask of the virtual displays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/virtual_display.h"

namespace orvane {

// Re-creates the virtual displays kept in the settings.
void restoreDummies();
// The association steps of the pass: orientation, connection, mirroring and
// full-screen streams following the associated real displays.
void followAssociatedOrientation();
void enforceAssociatedConnect();
void enforceAssociatedMirror();
void activateAssociatedFullScreenStreams();

// Builds and applies a virtual display of the app (vendor 0xF0F0); empty for
// an invalid definition or when the system refuses. A single mode is the aspect
// size itself; otherwise the aspect is multiplied up in `multiplierStep` steps.
enum class SingleMode : bool { no, yes };
enum class Portrait : bool { no, yes };
enum class HiDPI : bool { no, yes };
std::shared_ptr<platform::VirtualDisplay> createVirtualDisplay(std::uint32_t aspectWidth, std::uint32_t aspectHeight,
                                                               std::uint32_t multiplierStep, SingleMode singleMode,
                                                               Portrait portrait, const std::string& name,
                                                               std::uint32_t serialNumber, HiDPI hiDPI,
                                                               const std::vector<double>& refreshRates);

}  // namespace orvane
