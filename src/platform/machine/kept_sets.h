// The sets of displays the window server keeps (their permanent
// configurations), as the simulated Mac keeps them in machine-state.plist:
//   "Displays"    the set attached when the file was saved: one dictionary a
//                 display, found again by "VendorID", "ProductID" and
//                 "SerialNumber" (and "Unit", its unit number, between
//                 displays of one identity), with "OriginX", "OriginY",
//                 "Mode", "Rotation", "Main", "Underscan" (the picture's
//                 scale, for a display that has underscan), "HDR" (whether
//                 it is on, for a display that has it; a file of an older run
//                 keeps none) and, when mirroring, "MirrorOf" (the source's
//                 place in the list) and "PlaceBeforeMirror" ([x, y]),
//   "DisplaySets" each other set that was attached, the last attached
//                 first: a list of such lists.
// Internal to the machine boot.
//
// Among the keyed entries of the machine state (core_detail::StoreFile) a set
// is one entry, under a key that names its displays (setKey), and which set
// is attached is one more (kAttachedSetKey, its value that set's key). What
// changed of them since the machine last noted them is told by comparing
// each set the window server keeps with those noted (NotedSets): only a set
// that is none of them is written out and compared with what was noted
// under its key.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/value.h"
#include "platform/graphics/detail/kept_display_sets.h"
#include "platform/machine/state_fields.h"

namespace platform::sim {

using graphics_detail::KeptDisplay;
using graphics_detail::KeptSet;

// The sets a file keeps, as read: first the set of "Displays" (the place of
// each of its entries in the file's list in `displayPlaces`), then each
// whole set of "DisplaySets" that reads (its place in the file's list in
// `setPlaces`).
struct KeptSetsRead {
  std::vector<KeptSet> sets;
  std::vector<std::size_t> displayPlaces;
  std::vector<std::size_t> setPlaces;
};
// Reads the sets `file` (the file as read) keeps: an entry of "Displays" that
// does not read is passed over alone, so that the others still find their
// places; a set of "DisplaySets" is taken whole or not at all (one that lacks
// a display is another set). What does not read goes to `ignore`.
KeptSetsRead readKeptSets(const Dictionary& file, const state_fields::IgnorePart& ignore);

// The keyed entries of the sets: a set's key starts with kSetKeys.
inline constexpr char kSetKeys[] = "\x01set\x1F";
inline constexpr char kAttachedSetKey[] = "\x01attached set";
// A set by what finds it again: each display's identity and unit number.
std::string setKey(const KeptSet& set);
// A set as the file holds it (a list of display dictionaries), and back.
Value setEntry(const KeptSet& set);
KeptSet setOf(const Value& entry);
// The keyed entries of the sets a file keeps (`read`, of a file that has
// "Displays" when `displays`): one a set, and the set attached, the first.
void putSetEntries(const KeptSetsRead& read, bool displays, Dictionary& keyed);
// Moves the sets of keyed entries `keyed` into `file`: the set attached as
// "Displays", the others in `order` (the window server's, by key), then any
// other, as "DisplaySets". The entries of the sets leave `keyed`.
void moveSetsToFile(Dictionary& keyed, const std::vector<std::string>& order, Dictionary& file);
// How a person knows what a keyed entry of the sets names ("the set of
// displays [vendor 0x…, model 0x…, serial 1 (unit 0); …]"); none for a key
// of no set.
std::optional<std::string> setEntryNamed(const std::string& key);

// Gives the booted window server the sets a file keeps (`read`), and from
// now on tells `changed` of each change of its sets. A display of "Displays"
// that the machine's description does not have (attached at boot or a
// spare) is passed over alone; a set of "DisplaySets" with one can never
// attach; sets beyond those the window server keeps are passed over; a kept
// mode a display does not have (now, or in a set restored at a later hot
// plug) is passed over; each goes to `ignore`. The IDs of the displays
// restored, the main display first.
std::vector<std::uint32_t> restoreKeptSets(const KeptSetsRead& read, const state_fields::IgnorePart& ignore,
                                           std::function<void()> changed);

// The sets of displays as the machine last noted them: the window server's,
// in its order, each with its key. What the machine holds under the key of
// each (its keyed entry) is that set's entry.
class NotedSets {
 public:
  // The keyed entries of the sets that changed since they were noted (each
  // new value, none for an entry gone), `kept` being the window server's
  // sets now, the first of them attached when `attached`; `held` is what
  // the machine holds of every keyed entry. A set the same as one noted is
  // not written out again. The sets noted are `kept` from now on.
  state_fields::EntryChanges note(const std::vector<KeptSet>& kept, bool attached, const Dictionary& held);
  // The keys of the sets noted, in the window server's order.
  std::vector<std::string> order() const;
  void clear() { sets_.clear(); }

 private:
  std::vector<std::pair<std::string, KeptSet>> sets_;
};

// The sets the window server keeps after a merge (`merged`, the keyed
// entries after a file found was merged; `foundOrder`, the keys of the file
// found's sets in its order): those it keeps (`kept`) in its own order, then
// those of the file found; one it changed since the machine last noted it
// (`held`) stays as it is and goes to `changedSince`; one the file found no
// longer keeps goes, unless it is the set attached (`attached`).
std::vector<KeptSet> mergedSets(const std::vector<KeptSet>& kept, const KeptSet* attached, const Dictionary& held,
                                const Dictionary& merged, const std::vector<std::string>& foundOrder,
                                std::vector<std::string>& changedSince);

}  // namespace platform::sim
