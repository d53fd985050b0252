/*
 * Tracks which media applications run and which was activated last, and tells a delegate whether
 * the front of that order is the current application. start registers workspace observers for
 * launch, activation and termination, then announceStart posts this program's identifier on the
 * distributed center and listens for other taps' announcements and replies. Identifiers heard from
 * other taps go into dynamicWhitelist through learn, which checks their form and caps their count.
 * The fixed list plus this program's own identifier forms the static whitelist. Handlers hold only
 * weak references, and the destructor removes both observer sets.
 */
#include "keyboard/media_application_watcher.h"

#include <algorithm>
#include <cctype>

#include "base/log.h"
#include "platform/core/bundle.h"
#include "platform/core/dispatch.h"

namespace orvane {
namespace {

// The fixed list of known media applications.
const char* const kMediaApplications[] = {
    "co.rackit.mate",
    "com.Timenut.SongKey",
    "com.apple.Aperture",
    "com.apple.QuickTimePlayerX",
    "com.apple.iPhoto",
    "com.apple.iTunes",
    "com.apple.iWork.Keynote",
    "com.apple.quicktimeplayer",
    "com.beardedspice.BeardedSpice",
    "com.beatport.BeatportPro",
    "com.bitcartel.pandorajam",
    "com.ilabs.PandorasHelper",
    "com.jriver.MediaCenter18",
    "com.jriver.MediaCenter19",
    "com.jriver.MediaCenter20",
    "com.mahasoftware.pandabar",
    "com.netease.163music",
    "com.plexsquared.Plex",
    "com.plug.Plug",
    "com.plug.Plug2",
    "com.soundcloud.desktop",
    "com.spotify.client",
    "com.ttitt.b-music",
    "fm.last.Last.fm",
    "fm.last.Scrobbler",
    "org.clementine-player.clementine",
    "org.quodlibet.quodlibet",
    "org.videolan.vlc",
    "com.macromedia.fireworks",
    // Three single developers' players: a theremin-style player, a music-service wrapper and a video player.
    "net.wavering.Theremin",
    "io.tunewrap.desktop",
    "com.reelbox.player",
};

// An empty bundle identifier counts as absent, so isOwn never matches and staticWhitelist adds
// nothing.
std::optional<std::string> ownIdentifier() {
  auto id = platform::bundleIdentifier();
  if (id.empty()) return std::nullopt;
  return id;
}

bool isOwn(const std::string& identifier) {
  auto own = ownIdentifier();
  return own && *own == identifier;
}

// The post carries this program's identifier, or none when it has none; the handlers here ignore
// notifications without one.
void postWithOwnIdentifier(const std::string& name) {
  platform::Notification n;
  n.name = name;
  n.objectText = ownIdentifier();
  platform::NotificationCenter::distributedCenter().post(n);
}

}  // namespace

// Walks the string once, counting dots and the length of the current component. A dot with nothing
// before it, a trailing dot, or a character that is neither isalnum nor a hyphen rejects the
// string. Examples: "a.b" passes with two components, "abc" fails with one, and "a..b" fails at
// the second dot.
bool isWellFormedBundleIdentifier(std::string_view identifier) {
  if (identifier.empty() || identifier.size() > 255) return false;
  int components = 0;
  std::size_t length = 0;
  for (char c : identifier) {
    if (c == '.') {
      if (length == 0) return false;
      ++components;
      length = 0;
      continue;
    }
    // The cast to unsigned char keeps isalnum defined for bytes above 127.
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    ++length;
  }
  if (length == 0) return false;
  // components counts dots, so components + 1 is the number of parts.
  return components + 1 >= 2;
}

// Built afresh on each call, which the launch and activation handlers make for every notification.
std::set<std::string> staticWhitelist() {
  std::set<std::string> out(std::begin(kMediaApplications), std::end(kMediaApplications));
  if (auto own = ownIdentifier()) out.insert(*own);
  return out;
}

MediaApplicationWatcher::MediaApplicationWatcher(std::string didStart, std::string reply)
    : presslaneDidStartNotification(std::move(didStart)), presslaneReplyNotification(std::move(reply)) {}

// Removing the observers stops the centers from keeping callbacks after destruction; the weak
// pointers already turn any late call into a no-op.
MediaApplicationWatcher::~MediaApplicationWatcher() {
  removeWorkspaceObservers();
  removeDistributedObservers();
}

// The watcher must be owned by a shared_ptr, because weak_from_this is empty otherwise and every
// handler would then do nothing.
void MediaApplicationWatcher::start() {
  auto& workspace = platform::NotificationCenter::workspaceCenter();
  std::weak_ptr<MediaApplicationWatcher> weak = weak_from_this();
  // Wraps a member handler in a closure that holds only a weak pointer, so an observer never keeps
  // the watcher alive.
  auto on = [weak](void (MediaApplicationWatcher::*handler)(const platform::Notification&)) {
    return [weak, handler](const platform::Notification& n) {
      if (auto self = weak.lock()) ((*self).*handler)(n);
    };
  };
  workspaceObservers_.push_back(workspace.addObserver(platform::kWorkspaceDidLaunchApplicationNotification,
                                                      on(&MediaApplicationWatcher::applicationLaunched)));
  workspaceObservers_.push_back(workspace.addObserver(platform::kWorkspaceDidActivateApplicationNotification,
                                                      on(&MediaApplicationWatcher::applicationActivated)));
  workspaceObservers_.push_back(workspace.addObserver(platform::kWorkspaceDidTerminateApplicationNotification,
                                                      on(&MediaApplicationWatcher::applicationTerminated)));
  announceStart();
}

void MediaApplicationWatcher::announceStart() {
  postWithOwnIdentifier(presslaneDidStartNotification);
  // A second start does not add a second pair of observers.
  removeDistributedObservers();
  auto& distributed = platform::NotificationCenter::distributedCenter();
  std::weak_ptr<MediaApplicationWatcher> weak = weak_from_this();
  // Both distributed handlers run on the main queue, matching the main-thread-only rule.
  distributedObservers_.push_back(distributed.addObserver(
      presslaneDidStartNotification,
      [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->handleTapDidStart(n);
      },
      nullptr, platform::mainQueue()));
  distributedObservers_.push_back(distributed.addObserver(
      presslaneReplyNotification,
      [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->handleTapReply(n);
      },
      nullptr, platform::mainQueue()));
}

// Returns true for any known identifier, including one already learnt while the list is full. It
// returns false only for a malformed identifier or a new one beyond the cap. Example: with 64
// learnt, a 65th new one is refused, but a repeat of one of the 64 is accepted.
bool MediaApplicationWatcher::learn(const std::string& identifier) {
  if (!isWellFormedBundleIdentifier(identifier)) {
    log("Ignoring a media-key tap announcement with a malformed bundle identifier");
    return false;
  }
  if (dynamicWhitelist.count(identifier)) return true;
  if (dynamicWhitelist.size() >= kDynamicWhitelistCap) {
    log("Ignoring a media-key tap announcement: " + std::to_string(kDynamicWhitelistCap) +
        " applications are known already");
    return false;
  }
  dynamicWhitelist.insert(identifier);
  return true;
}

void MediaApplicationWatcher::handleTapDidStart(const platform::Notification& notification) {
  if (!notification.objectText) return;
  const std::string& sender = *notification.objectText;
  // Announcements from this program itself are dropped, so it never learns or answers its own
  // identifier.
  if (isOwn(sender)) return;
  if (!learn(sender)) return;
  // A reply goes out only after the sender is learnt, so a malformed or overflowing sender gets no
  // answer.
  postWithOwnIdentifier(presslaneReplyNotification);
}

// Replies are learnt but never answered, so two programs do not keep replying to each other.
void MediaApplicationWatcher::handleTapReply(const platform::Notification& notification) {
  if (!notification.objectText) return;
  const std::string& sender = *notification.objectText;
  if (isOwn(sender)) return;
  learn(sender);
}

void MediaApplicationWatcher::applicationLaunched(const platform::Notification& notification) {
  auto application = platform::applicationOfNotification(notification);
  if (!application || !application->bundleIdentifier) return;
  // Only applications on the static list trigger the delegate on launch; learnt identifiers do
  // not.
  if (!staticWhitelist().count(*application->bundleIdentifier)) return;
  if (auto current = platform::currentApplication(); current && *current == *application) return;
  if (auto d = delegate.lock()) d->mediaApplicationDidLaunch();
}

void MediaApplicationWatcher::applicationActivated(const platform::Notification& notification) {
  auto application = platform::applicationOfNotification(notification);
  if (!application || !application->bundleIdentifier) return;
  const auto& id = *application->bundleIdentifier;
  // Activation accepts both whitelists, so learnt taps also take part in the ordering.
  if (!staticWhitelist().count(id) && !dynamicWhitelist.count(id)) return;
  moveToFront(application);
}

void MediaApplicationWatcher::moveToFront(const std::shared_ptr<const platform::RunningApplication>& application) {
  // Any earlier entry equal to the application is removed before the insert at index 0. Each
  // application therefore appears once, and the list stays in most-recently-activated order.
  std::erase_if(mediaApps, [&](const auto& a) { return a && *a == *application; });
  mediaApps.insert(mediaApps.begin(), application);
  reportFrontMediaApp();
}

void MediaApplicationWatcher::applicationTerminated(const platform::Notification& notification) {
  auto application = platform::applicationOfNotification(notification);
  if (!application) return;
  // Removal does not check the whitelists, and the new front is reported even if the application
  // was never listed.
  std::erase_if(mediaApps, [&](const auto& a) { return a && *a == *application; });
  reportFrontMediaApp();
}

void MediaApplicationWatcher::reportFrontMediaApp() {
  // With an empty list the delegate hears nothing, so its last interception state stays as it was.
  if (mediaApps.empty()) return;
  auto current = platform::currentApplication();
  // isFront is true only when the most recently activated media application is the current
  // application.
  const bool isFront = current && mediaApps.front() && *mediaApps.front() == *current;
  if (auto d = delegate.lock()) d->updateInterception(isFront);
}

void MediaApplicationWatcher::removeWorkspaceObservers() {
  for (auto token : workspaceObservers_) platform::NotificationCenter::workspaceCenter().removeObserver(token);
  // Clearing the tokens means a second call removes nothing twice.
  workspaceObservers_.clear();
}

void MediaApplicationWatcher::removeDistributedObservers() {
  for (auto token : distributedObservers_) platform::NotificationCenter::distributedCenter().removeObserver(token);
  distributedObservers_.clear();
}

}  // namespace orvane
