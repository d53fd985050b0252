/*
 * Boots a simulated machine from a description listing audio devices, then checks the default
 * output device it reports, the per-scope virtual main volume query and the beep feedback default.
 * Changing the default through the simulator posts a notification, but only on the main queue,
 * after the queue is advanced. A second test checks that a malformed device list fails the boot
 * with an error naming the source path and the offending field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/dispatch.h"
#include "platform/core/notifications.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/machine.h"
#include "platform/sim/services.h"
#include "platform/system/audio_devices.h"
#include "support/results.h"
#include "system_services_fixture.h"

using namespace platform;
using machine::AudioDeviceDescription;
using orvane_test::SystemServices;

namespace {

TEST_F(SystemServices, AudioDevicesComeFromTheMachineAndAnnounceChangesOnTheMainQueue) {
  machine::MachineDescription m;
  // The third field marks the default device; only the speakers have the second flag set, and only
  // they report a virtual main volume once they become the default.
  m.audioDevices = {{"MacBook Pro Speakers", true, false}, {"Norvik Q2790", false, true}};
  m.beepFeedback = true;
  ASSERT_TRUE(orvane_test::succeeded(sim::bootMachine(m)));

  auto device = defaultOutputDevice();
  ASSERT_TRUE(device);
  EXPECT_EQ(device->name, "Norvik Q2790");
  EXPECT_FALSE(audioDeviceHasVirtualMainVolume(device->id, AudioScope::output));
  EXPECT_EQ(UserDefaults::global().integerForKey("com.apple.sound.beep.feedback"), 1);

  int changes = 0;
  NotificationCenter::defaultCenter().addObserver(kAudioDefaultOutputDeviceChangedNotification, [&](const Notification&) {
    EXPECT_TRUE(isMainThread());
    ++changes;
  });
  ASSERT_TRUE(sim::setDefaultOutputDevice("MacBook Pro Speakers"));
  // The change is not announced synchronously; the observer runs only when the main queue is
  // advanced.
  EXPECT_EQ(changes, 0);
  advance(0);
  EXPECT_EQ(changes, 1);
  device = defaultOutputDevice();
  EXPECT_TRUE(audioDeviceHasVirtualMainVolume(device->id, AudioScope::output));
  EXPECT_FALSE(audioDeviceHasVirtualMainVolume(device->id, AudioScope::input));

  // A name that no booted device has is refused, and the default is left as it was.
  EXPECT_FALSE(sim::setDefaultOutputDevice("Headphones"));
  // Passing no name clears the default, so the device lookup then comes back empty.
  ASSERT_TRUE(sim::setDefaultOutputDevice(std::nullopt));
  EXPECT_FALSE(defaultOutputDevice());
}

TEST_F(SystemServices, MalformedAudioDevicesFailTheBootNamingTheField) {
  struct Case {
    std::vector<AudioDeviceDescription> devices;
    std::string field;
  } cases[] = {
      {{{"", true, false}}, "audioDevices[0].name"},
      {{{"A", true, false}, {"A", true, false}}, "audioDevices[1].name"},
      {{{"A", true, true}, {"B", true, true}}, "audioDevices[1].isDefault"},
  };
  for (auto& c : cases) {
    machine::MachineDescription m;
    m.sourcePath = "machines/x.json";
    m.audioDevices = c.devices;
    const auto refused = sim::bootMachine(m);
    EXPECT_FALSE(refused);
    const auto error = orvane_test::reasonOf(refused);
    EXPECT_NE(error.find("machines/x.json: " + c.field), std::string::npos) << error;
  }
  // A description with no audio devices still boots, with no default output device.
  machine::MachineDescription none;
  ASSERT_TRUE(orvane_test::succeeded(sim::bootMachine(none)));
  EXPECT_FALSE(defaultOutputDevice());
}

}  // namespace
