// The sets of displays the window server keeps: noting the configuration of
// the displays attached now, and giving it back when the same displays attach
// again or the machine boots.
#include "platform/graphics/detail/kept_display_sets.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/graphics/detail/window_server.h"

namespace platform::graphics_detail {

namespace {

bool sameIdentity(const KeptDisplay& k, const SimDisplay& d) {
  return !d.virtualDevice && d.description.vendor == k.vendor && d.description.model == k.model &&
         d.description.serial == k.serial;
}

// The configuration of the machine's displays attached now.
KeptSet configurationOf(const WindowServer& s) {
  KeptSet set;
  std::unordered_map<DisplayID, std::size_t> keptAt;
  for (const auto& d : s.displays) {
    if (d.virtualDevice) continue;
    KeptDisplay k;
    k.vendor = d.description.vendor;
    k.model = d.description.model;
    k.serial = d.description.serial;
    k.unit = d.description.unit;
    k.originX = d.originX;
    k.originY = d.originY;
    k.modeNumber = d.modes[d.currentMode].number;
    k.rotation = d.rotation;
    k.main = d.id == s.mainID;
    k.placeBeforeMirror = d.placeBeforeMirror;
    if (d.description.underscanSupported) k.underscan = d.underscan;
    if (d.description.hdrSupported) k.hdr = d.hdrEnabled;
    keptAt[d.id] = set.size();
    set.push_back(k);
  }
  // A source is kept before or after its targets: their links are made once all are in.
  for (const auto& d : s.displays)
    if (d.mirrorOf && keptAt.count(d.id) && keptAt.count(*d.mirrorOf))
      set[keptAt[d.id]].mirrorOf = keptAt[*d.mirrorOf];
  return set;
}

// How an entry of a kept set finds its display: by identity and unit number
// only, or failing that by identity alone (a file of an older run keeps no
// unit numbers, and a changed machine description may number its displays anew).
enum class Pairing { sameUnit, sameUnitFirst };

// The attached display each entry of `set` is for (none: no display is): one
// of its identity, as `pairing` says, each display taken once.
std::vector<SimDisplay*> displaysOf(WindowServer& s, const KeptSet& set, Pairing pairing) {
  std::vector<SimDisplay*> found(set.size(), nullptr);
  std::vector<bool> taken(s.displays.size(), false);
  for (const bool byUnit : {true, false})
    for (std::size_t k = 0; k < set.size() && (byUnit || pairing == Pairing::sameUnitFirst); ++k)
      for (std::size_t i = 0; i < s.displays.size() && !found[k]; ++i) {
        SimDisplay& d = s.displays[i];
        if (taken[i] || !sameIdentity(set[k], d) || (byUnit && d.description.unit != set[k].unit)) continue;
        taken[i] = true;
        found[k] = &d;
      }
  return found;
}

// Whether `set` is the set of the displays attached now: each entry has its
// display in `to`, and each display its entry.
bool isAttachedSet(const WindowServer& s, const KeptSet& set, const std::vector<SimDisplay*>& to) {
  const auto attached =
      std::count_if(s.displays.begin(), s.displays.end(), [](const SimDisplay& d) { return !d.virtualDevice; });
  return static_cast<std::size_t>(attached) == set.size() &&
         std::none_of(to.begin(), to.end(), [](const SimDisplay* d) { return d == nullptr; });
}

// Gives each display of `to` what the set kept at `index` kept for it (a
// mode it no longer has is passed over, and `keptModeMissing` told) and
// settles the arrangement. The IDs of the displays restored, the main
// display first.
std::vector<DisplayID> restoreSet(WindowServer& s, std::size_t index, const std::vector<SimDisplay*>& to) {
  const KeptSet set = s.kept[index];
  std::vector<DisplayID> ids;
  for (std::size_t k = 0; k < set.size(); ++k) {
    SimDisplay* d = to[k];
    if (!d) continue;
    const KeptDisplay& kd = set[k];
    bool hasMode = false;
    for (std::size_t m = 0; m < d->modes.size(); ++m)
      if (d->modes[m].number == kd.modeNumber) {
        d->showMode(m);
        hasMode = true;
      }
    if (!hasMode && s.keptModeMissing) s.keptModeMissing(index, k, d->id, kd.modeNumber);
    if (kd.rotation % 90 == 0 && kd.rotation >= 0 && kd.rotation <= 270) d->rotation = kd.rotation;
    d->originX = kd.originX;
    d->originY = kd.originY;
    d->placeBeforeMirror = kd.placeBeforeMirror;
    if (kd.underscan && d->description.underscanSupported) d->underscan = *kd.underscan;
    if (kd.hdr && d->description.hdrSupported) d->hdrEnabled = *kd.hdr;
    d->mirrorOf.reset();
    if (kd.main) s.mainID = d->id;
    ids.push_back(d->id);
  }
  for (std::size_t k = 0; k < set.size(); ++k) {
    const auto source = set[k].mirrorOf;
    if (!to[k] || !source || *source >= to.size() || !to[*source] || to[*source] == to[k]) continue;
    to[k]->mirrorOf = to[*source]->id;
    to[k]->hardwareMirror = to[k]->description.hardwareMirror;
  }
  s.oneSourcePerMirrorSet();
  if (!ids.empty()) {
    // The main display is placed first; the others restored keep their places before the rest.
    auto main = std::find(ids.begin(), ids.end(), s.mainID);
    if (main != ids.end()) std::rotate(ids.begin(), main, main + 1);
    s.settleArrangement(ids);
  }
  return ids;
}

// Puts `set` first, as the set attached now, in place of what was kept for
// it (the set at `was`, when there is one); the oldest set beyond the bound
// goes. No displays make no set.
void keepFirst(WindowServer& s, KeptSet set, std::optional<std::size_t> was) {
  if (set.empty()) return;
  if (was) s.kept.erase(s.kept.begin() + static_cast<std::ptrdiff_t>(*was));
  s.kept.insert(s.kept.begin(), std::move(set));
  if (s.kept.size() > kMaxKeptSets) s.kept.resize(kMaxKeptSets);
}

// Where the set of the displays attached now is among the sets kept, with
// the display of each entry: a set whose displays all have their unit
// numbers first, then one whose displays only have their identities.
std::optional<std::pair<std::size_t, std::vector<SimDisplay*>>> attachedSet(WindowServer& s) {
  for (const Pairing pairing : {Pairing::sameUnit, Pairing::sameUnitFirst})
    for (std::size_t i = 0; i < s.kept.size(); ++i)
      if (auto to = displaysOf(s, s.kept[i], pairing); isAttachedSet(s, s.kept[i], to))
        return std::pair{i, std::move(to)};
  return std::nullopt;
}

// Gives the displays attached now the kept set at `at` (`to` pairs each of
// its entries with its display) and keeps it first, each entry with the unit
// number of its display: a set read from a file of an older run, which keeps
// none, pairs twins by their units from now on, not by the order they attach in.
std::vector<DisplayID> restoreAttachedSet(WindowServer& s, std::size_t at, const std::vector<SimDisplay*>& to) {
  KeptSet set = s.kept[at];
  auto ids = restoreSet(s, at, to);
  for (std::size_t k = 0; k < set.size(); ++k) set[k].unit = to[k]->description.unit;
  keepFirst(s, std::move(set), at);
  return ids;
}

}  // namespace

void WindowServer::keep() {
  const auto was = attachedSet(*this);
  keepFirst(*this, configurationOf(*this), was ? std::optional(was->first) : std::nullopt);
  if (keptChanged) keptChanged(attachedKept());
}

const KeptSet* WindowServer::attachedKept() const {
  const bool any = std::any_of(displays.begin(), displays.end(), [](const SimDisplay& d) { return !d.virtualDevice; });
  return any && !kept.empty() ? &kept.front() : nullptr;
}

std::vector<DisplayID> WindowServer::restoreKept(std::vector<KeptSet> sets) {
  kept = std::move(sets);
  if (kept.size() > kMaxKeptSets) kept.resize(kMaxKeptSets);
  if (auto found = attachedSet(*this)) return restoreAttachedSet(*this, found->first, found->second);
  std::vector<DisplayID> ids;
  if (!kept.empty()) ids = restoreSet(*this, 0, displaysOf(*this, kept.front(), Pairing::sameUnitFirst));
  keepFirst(*this, configurationOf(*this), std::nullopt);
  return ids;
}

void WindowServer::displaySetChanged(const std::vector<DisplayID>& asked) {
  if (auto found = attachedSet(*this)) {
    restoreAttachedSet(*this, found->first, found->second);
  } else {
    settleArrangement(asked);
    keepFirst(*this, configurationOf(*this), std::nullopt);
  }
  // The sets kept and their order changed: they last across a restart too.
  if (keptChanged) keptChanged(attachedKept());
}

}  // namespace platform::graphics_detail
