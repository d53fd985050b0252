// Notification-name stand-in: the names under which the workspace, the
// distributed and the default notification centres announce what the system
// does, in one place, and the application object that posts AppKit's own.
#pragma once

namespace platform {

// Workspace notification centre: the machine and its screens sleeping and waking.
inline constexpr char kWorkspaceWillSleepNotification[] = "NSWorkspaceWillSleepNotification";
inline constexpr char kWorkspaceDidWakeNotification[] = "NSWorkspaceDidWakeNotification";
inline constexpr char kWorkspaceScreensDidSleepNotification[] = "NSWorkspaceScreensDidSleepNotification";
inline constexpr char kWorkspaceScreensDidWakeNotification[] = "NSWorkspaceScreensDidWakeNotification";

// Distributed notification centre: the screen lock and the screensaver.
inline constexpr char kScreenIsLockedNotification[] = "com.apple.screenIsLocked";
inline constexpr char kScreenIsUnlockedNotification[] = "com.apple.screenIsUnlocked";
inline constexpr char kScreensaverDidStartNotification[] = "com.apple.screensaver.didstart";
inline constexpr char kScreensaverDidStopNotification[] = "com.apple.screensaver.didstop";

// Default notification centre, posted by the application object on the main
// queue: a screen's frame, mode, scale or extended-dynamic-range headroom
// changed; the display profiles of ColorSync changed.
inline constexpr char kScreenParametersChangedNotification[] = "NSApplicationDidChangeScreenParametersNotification";
inline constexpr char kDisplayProfilesChangedNotification[] = "ColorSyncDisplayDeviceProfilesNotification";

// Default notification centre, on the main queue: the audio-device library's
// default output device changed.
inline constexpr char kAudioDefaultOutputDeviceChangedNotification[] = "AudioDefaultOutputDeviceChanged";

// The application object (the sender of the application's own notifications),
// compared by identity.
const void* applicationObject();

}  // namespace platform
