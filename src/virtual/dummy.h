// A virtual display the app creates and keeps ("dummy"): a device identified
// by a 32-bit serial number, described entirely by its per-dummy settings, and
// backed while connected by a virtual display of the window server.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/device.h"
#include "platform/graphics/virtual_display.h"

namespace orvane {

class Display;

class Dummy : public Device {
 public:
  static constexpr std::string_view kClassName = "Dummy";

  // What a new dummy does about its connection.
  enum class InitialConnection {
    asStored,      // connects when its stored "isConnected" is true
    connect,       // connects now
    disconnected,  // stores "isConnected" false (nothing is connected yet)
  };

  // Makes the dummy of `serial` (a new random one in 1...4294967295 when
  // absent): writes the aspect terms and the step where nothing (or 0) is
  // stored, the custom name where none is, and connects as asked. The dummy
  // has no tag and is not in the device list yet.
  static std::shared_ptr<Dummy> init(std::int64_t aspectWidth, std::int64_t aspectHeight, std::int64_t multiplierStep,
                                     std::optional<std::uint32_t> serial, InitialConnection connection,
                                     const std::optional<std::string>& customName);

  // The window server's virtual display while connected; releasing it (the
  // last reference) removes the display from the system.
  std::shared_ptr<platform::VirtualDisplay> virtualDisplay;
  // The refresh rates of every mode; always 60 Hz alone.
  std::vector<double> refreshRates{60.0};
  // The virtual display was dropped around a lock or a sleep while the dummy
  // stays meant to be connected; connect clears it.
  bool isTemporarilyDisconnected = false;

  // The step that gives the stored aspect a useful ladder of sizes: 10 / the
  // larger term (1 for terms above 9), doubled when a term is odd. A term of
  // 0 or below counts as 1.
  virtual std::int64_t defaultMultiplierStep() const;
  // The stored "customName" when not empty, else "Dummy W:H" of the stored terms.
  virtual std::string name() const;
  // Which connect calls act: every one, or only one that ends a temporary
  // disconnection (after a lock or a sleep).
  enum class ConnectIf : bool { always, temporarilyDisconnected };
  // Creates the virtual display (a connect cycle when already connected),
  // keeping the other displays' places and modes the first time and after an
  // orientation change; whether it is connected afterwards. With
  // ConnectIf::temporarilyDisconnected, it does nothing (false) unless the
  // dummy was disconnected temporarily.
  virtual bool connect(ConnectIf condition);
  // Drops the virtual display and stores "isConnected" false.
  virtual void disconnect();
  // Stores an association with the display, under its prefsId and its own
  // (not its displayed) name.
  virtual void associateDisplay(const Display& display);
  virtual void associateDisplayById(const std::string& displayPrefsId, const std::string& displayName);
  // Removes the association with that display; with none given, every
  // association in either storage mode.
  virtual void disassociateDisplay(const std::optional<std::string>& displayPrefsId);
  virtual bool hasAssociatedDisplays() const;
  // prefsId to name of the associated displays, as the storage mode of the
  // dummy keeps them ("allowMultipleAssociatedDisplays": the dictionary; else
  // the single pair); the other mode's keys are ignored.
  virtual std::map<std::string, std::string> associatedDisplays() const;

  // The custom symbol (asked with an empty palette) when it gives an image,
  // else the paperclip rectangle, dashed while "isConnected" is false.
  std::optional<platform::Image> iconImage(std::uint8_t renderingMode, const std::vector<platform::Color>& paletteColors,
                                           double pointSize, double padding) const override;
  // The stored "customDisplayedName" when not empty, else name().
  std::string displayedName() const override;

  // Reads of the per-dummy settings keep to each key's type: a value of
  // another type reads as absent (integers: numbers but Booleans; Booleans:
  // Booleans; texts: texts). Other keys read as for any device.
  bool prefsExists(std::optional<PrefKey> key = std::nullopt,
                   std::optional<std::string_view> specific = std::nullopt) const override;
  std::int64_t prefsInteger(std::optional<PrefKey> key = std::nullopt,
                            std::optional<std::string_view> specific = std::nullopt) const override;
  bool prefsBool(std::optional<PrefKey> key = std::nullopt,
                 std::optional<std::string_view> specific = std::nullopt) const override;
  std::optional<std::string> prefsString(std::optional<PrefKey> key = std::nullopt,
                                         std::optional<std::string_view> specific = std::nullopt) const override;

 private:
  explicit Dummy(std::uint32_t serialNumber);
  // The stored "associatedDisplays" when it is a dictionary of texts, else empty.
  std::map<std::string, std::string> storedAssociationDictionary() const;
  void storeAssociationDictionary(const std::map<std::string, std::string>& associations);
};

// The Dummy objects of the device list, in list order.
std::vector<std::shared_ptr<Dummy>> allDummies();
// The first dummy of allDummies() with this tag number; null when none has it.
std::shared_ptr<Dummy> dummyWithTag(std::int64_t tagNumber);
// Whether the dummy's associations decide its connection: it has an
// associated display and "isDisableEnforceAssociatedConnect" is off. Such a
// dummy is not connected or disconnected by hand.
bool isHeldByAssociation(const Dummy& dummy);

}  // namespace orvane
