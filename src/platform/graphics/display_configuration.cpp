#include "platform/graphics/display_configuration.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/clock.h"
#include "platform/graphics/detail/window_server.h"

namespace platform {

using graphics_detail::ReconfigurationEvent;
using graphics_detail::SimDisplay;
using graphics_detail::WindowServer;
using Change = sim::ConfigurationChange;

namespace {

// Adds a change to an open transaction with the window server's answer,
// checked against the displays as they are now; a refused change is kept in
// the record and never applied.
GraphicsStatus add(ConfigurationRef config, Change change) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  auto it = s.openConfigurations.find(config.id);
  if (it == s.openConfigurations.end()) return GraphicsStatus::illegalArgument;
  const SimDisplay* d = s.find(change.display);
  change.status = GraphicsStatus::success;
  if (!d)
    change.status = GraphicsStatus::illegalArgument;
  else if (change.kind == Change::Kind::mode &&
           std::none_of(d->modes.begin(), d->modes.end(), [&](auto& m) { return m.number == change.modeNumber; }))
    change.status = GraphicsStatus::illegalArgument;
  else if (change.kind == Change::Kind::mirror && change.source != kNoDisplay &&
           (change.source == change.display || !s.find(change.source)))
    change.status = GraphicsStatus::illegalArgument;
  it->second.push_back(change);
  return change.status;
}

bool accepted(const Change& c) { return c.status == GraphicsStatus::success; }

void record(WindowServer& s, std::uint64_t id, std::vector<Change> changes, sim::TransactionRecord::Outcome outcome,
            std::optional<ConfigureOption> option, GraphicsStatus status) {
  sim::TransactionRecord r;
  r.id = id;
  r.changes = std::move(changes);
  r.outcome = outcome;
  r.option = option;
  r.status = status;
  r.time = secondsSinceReferenceDate();
  s.log.push_back(std::move(r));
}

// Checks that every change still fits the displays (one may have been
// unplugged since it was configured).
bool stillValid(const WindowServer& s, const std::vector<Change>& changes) {
  for (auto& c : changes) {
    if (!accepted(c)) continue;
    const SimDisplay* d = s.find(c.display);
    if (!d) return false;
    if (c.kind == Change::Kind::mode &&
        std::none_of(d->modes.begin(), d->modes.end(), [&](auto& m) { return m.number == c.modeNumber; }))
      return false;
    if (c.kind == Change::Kind::mirror && c.source != kNoDisplay && !s.find(c.source)) return false;
  }
  return true;
}

// Whether every accepted change leaves its display as it is: the origin it
// has, the mode it shows, switched on while on.
bool changesNothing(WindowServer& s, const std::vector<Change>& changes) {
  return std::all_of(changes.begin(), changes.end(), [&](const Change& c) {
    if (!accepted(c)) return true;
    const SimDisplay& d = *s.find(c.display);
    switch (c.kind) {
      case Change::Kind::origin:
        return d.originX == c.x && d.originY == c.y;
      case Change::Kind::mode:
        return d.modes[d.currentMode].number == c.modeNumber;
      case Change::Kind::enabled:
        return c.enabled && d.enabled;
      case Change::Kind::mirror:
        return false;
    }
    return false;
  });
}

// The displays given an origin that moved otherwise than the main display
// did: a configuration that moves every display alike (a new main display)
// moves none of them against the others.
std::vector<DisplayID> movedAgainstMain(WindowServer& s, const std::vector<graphics_detail::DisplaySnapshot>& before,
                                        const std::vector<DisplayID>& placed) {
  s.normaliseMain();
  std::unordered_map<DisplayID, const graphics_detail::DisplaySnapshot*> was;
  for (const auto& b : before) was.emplace(b.id, &b);
  auto shift = [&](DisplayID id) -> std::optional<Point> {
    const SimDisplay* d = s.find(id);
    auto it = was.find(id);
    if (!d || d->mirrorOf || it == was.end() || it->second->mirrorOf || !it->second->enabled) return std::nullopt;
    return Point{d->originX - it->second->bounds.minX(), d->originY - it->second->bounds.minY()};
  };
  const auto mainShift = shift(s.mainID);
  std::vector<DisplayID> moved;
  for (DisplayID id : placed)
    if (auto by = shift(id); by && by != mainShift && std::find(moved.begin(), moved.end(), id) == moved.end())
      moved.push_back(id);
  return moved;
}

// Carries out the accepted changes and settles the arrangement; what changed.
std::vector<ReconfigurationEvent> carryOut(WindowServer& s, const std::vector<Change>& changes) {
  auto before = s.snapshot();
  std::vector<DisplayID> released;  // left a mirror set: they need a place of their own
  std::vector<DisplayID> placed;    // got an origin in this transaction
  for (auto& c : changes) {
    if (!accepted(c)) continue;
    SimDisplay& d = *s.find(c.display);
    switch (c.kind) {
      case Change::Kind::origin:
        d.originX = c.x;
        d.originY = c.y;
        placed.push_back(d.id);
        break;
      case Change::Kind::mirror:
        s.applyMirror(d, c.source, released);
        break;
      case Change::Kind::mode:
        for (std::size_t i = 0; i < d.modes.size(); ++i)
          if (d.modes[i].number == c.modeNumber) d.showMode(i);
        break;
      case Change::Kind::enabled:
        d.enabled = c.enabled;
        if (!c.enabled) {
          // A disabled display leaves its mirror set.
          s.applyMirror(d, kNoDisplay, released);
        }
        break;
    }
  }
  std::erase_if(released, [&](DisplayID id) { return std::find(placed.begin(), placed.end(), id) != placed.end(); });
  // A display that changed size keeps its neighbours beside it.
  s.keepSidesOfResized(before, placed);
  const auto displaced = s.placeReleased(released);
  // What the transaction changed keeps its place; the other displays make way.
  std::vector<DisplayID> asked;
  for (auto& c : changes)
    if (std::find(asked.begin(), asked.end(), c.display) == asked.end()) asked.push_back(c.display);
  s.settleArrangement(asked, movedAgainstMain(s, before, placed), displaced);
  return s.changesSince(std::move(before));
}

}  // namespace

GraphicsStatus beginConfiguration(ConfigurationRef& config) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  config.id = s.nextConfiguration++;
  s.openConfigurations[config.id] = {};
  return GraphicsStatus::success;
}

GraphicsStatus configureDisplayOrigin(ConfigurationRef config, DisplayID display, std::int32_t x, std::int32_t y) {
  Change c;
  c.kind = Change::Kind::origin;
  c.display = display;
  c.x = x;
  c.y = y;
  return add(config, c);
}

GraphicsStatus configureDisplayMirrorOfDisplay(ConfigurationRef config, DisplayID display, DisplayID source) {
  Change c;
  c.kind = Change::Kind::mirror;
  c.display = display;
  c.source = source;
  return add(config, c);
}

GraphicsStatus configureDisplayMode(ConfigurationRef config, DisplayID display, std::uint32_t modeNumber) {
  Change c;
  c.kind = Change::Kind::mode;
  c.display = display;
  c.modeNumber = modeNumber;
  return add(config, c);
}

GraphicsStatus configureDisplayEnabled(ConfigurationRef config, DisplayID display, bool enabled) {
  Change c;
  c.kind = Change::Kind::enabled;
  c.display = display;
  c.enabled = enabled;
  return add(config, c);
}

GraphicsStatus completeConfiguration(ConfigurationRef config, ConfigureOption option) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  auto it = s.openConfigurations.find(config.id);
  if (it == s.openConfigurations.end()) return GraphicsStatus::illegalArgument;
  std::vector<Change> changes = std::move(it->second);
  s.openConfigurations.erase(it);
  using Outcome = sim::TransactionRecord::Outcome;
  if (s.failNextConfiguration) {
    s.failNextConfiguration = false;
    record(s, config.id, std::move(changes), Outcome::failed, option, GraphicsStatus::failure);
    return GraphicsStatus::failure;
  }
  const bool modeRefused = std::any_of(changes.begin(), changes.end(), [&](const Change& c) {
    const SimDisplay* d = s.find(c.display);
    return accepted(c) && c.kind == Change::Kind::mode && d && d->faults.refuseModeChange;
  });
  if (modeRefused) {
    record(s, config.id, std::move(changes), Outcome::failed, option, GraphicsStatus::failure);
    return GraphicsStatus::failure;
  }
  if (!stillValid(s, changes)) {
    record(s, config.id, std::move(changes), Outcome::failed, option, GraphicsStatus::cannotComplete);
    return GraphicsStatus::cannotComplete;
  }
  std::vector<DisplayID> configured;  // each display an accepted change named, once
  for (auto& c : changes)
    if (accepted(c) && std::find(configured.begin(), configured.end(), c.display) == configured.end())
      configured.push_back(c.display);
  std::vector<ReconfigurationEvent> events;
  // Every display already as asked in a settled arrangement: nothing changes,
  // and the displays are not walked twice to find that out.
  if (!changesNothing(s, changes) || !s.noteWhetherSettled()) events = carryOut(s, changes);
  // A permanent configuration is what the window server keeps across restarts.
  if (option == ConfigureOption::permanently && !events.empty()) s.keep();
  if (events.empty() && s.announceUnchangedConfigurations)
    for (DisplayID id : configured) events.push_back({id, 0});
  record(s, config.id, std::move(changes), Outcome::completed, option, GraphicsStatus::success);
  s.announce(std::move(events), false);
  return GraphicsStatus::success;
}

GraphicsStatus cancelConfiguration(ConfigurationRef config) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  auto it = s.openConfigurations.find(config.id);
  if (it == s.openConfigurations.end()) return GraphicsStatus::illegalArgument;
  record(s, config.id, std::move(it->second), sim::TransactionRecord::Outcome::cancelled, std::nullopt,
         GraphicsStatus::success);
  s.openConfigurations.erase(it);
  return GraphicsStatus::success;
}

ReconfigurationCallbackToken registerReconfigurationCallback(ReconfigurationCallback callback) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const ReconfigurationCallbackToken token = s.nextCallbackToken++;
  s.reconfigurationCallbacks[token] = std::make_shared<ReconfigurationCallback>(std::move(callback));
  return token;
}

GraphicsStatus removeReconfigurationCallback(ReconfigurationCallbackToken token) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  return s.reconfigurationCallbacks.erase(token) ? GraphicsStatus::success : GraphicsStatus::illegalArgument;
}

}  // namespace platform
