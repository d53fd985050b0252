#include "platform/defaults/detail/save_leaving_out.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "platform/core/unicode_text.h"

namespace platform::defaults_detail {
namespace {

// How much of a file a setting takes, roughly as the binary format counts it.
struct Weight {
  std::uint64_t bytes = 0;
  std::uint64_t objects = 1;
  std::size_t depth = 0;  // lists and dictionaries inside one another
};

Weight weigh(const Value& value) {
  Weight w;
  w.bytes = 9;
  if (auto s = value.asString()) w.bytes += s->size();
  if (auto d = value.asData()) w.bytes += d->size();
  auto add = [&w](const Weight& inner) {
    w.bytes += inner.bytes + 2;
    w.objects += inner.objects;
    w.depth = std::max(w.depth, inner.depth);
  };
  if (auto a = value.asArray())
    for (const auto& item : *a) add(weigh(item));
  if (auto d = value.asDictionary())
    for (const auto& [key, item] : *d) {
      add(weigh(Value(key)));
      add(weigh(item));
    }
  if (value.asArray() || value.asDictionary()) ++w.depth;
  return w;
}

// A weight by the bound a save would pass.
std::uint64_t measure(const Weight& w, core_detail::plistio::Bound bound) {
  return bound == core_detail::plistio::Bound::objects ? w.objects
         : bound == core_detail::plistio::Bound::depth ? w.depth
                                                       : w.bytes;
}

// The `most` keys that weigh most by the bound a save would pass, heaviest first.
std::vector<std::pair<std::string, Weight>> heaviest(const Dictionary& values, core_detail::plistio::Bound bound,
                                                     std::size_t most) {
  std::vector<std::pair<std::string, Weight>> weights;
  weights.reserve(values.size());
  for (const auto& [key, value] : values) weights.emplace_back(key, weigh(value));
  const std::size_t named = std::min(most, weights.size());
  std::partial_sort(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(named), weights.end(),
                    [bound](const auto& a, const auto& b) { return measure(a.second, bound) > measure(b.second, bound); });
  weights.resize(named);
  return weights;
}

// The keys whose values to leave out of a file of `bytes` that `written`
// took beyond `bound`. Only values changed since the last good write
// (`changed`, none left out yet) are left out: a value the file holds is
// written back as it is. Those that take the file furthest beyond the bound
// go first (by how much more of it each takes than what the file keeps for
// its key), as many as it takes by their weights to come within it (each
// one nested too deep, for depth), so that one more try is mostly enough.
// Empty when no changed value takes any of it.
std::vector<std::string> keysBeyond(const Dictionary& written, const std::vector<std::string>& changed,
                                    const Dictionary* lastWritten, core_detail::plistio::Bound bound,
                                    std::uint64_t bytes, const core_detail::plistio::ReadLimits& limits) {
  const bool objects = bound == core_detail::plistio::Bound::objects;
  const bool inBytes =
      bound == core_detail::plistio::Bound::fileSize || bound == core_detail::plistio::Bound::textBytes;
  // What a key adds to the file: its value, and the key itself as an object
  // and its text.
  auto entryMeasure = [&](const std::string& key, const Value& value) {
    return measure(weigh(value), bound) + (objects ? 1 : inBytes ? weigh(Value(key)).bytes : 0);
  };
  std::uint64_t excess = 1;
  if (inBytes || objects) {
    std::uint64_t total = objects ? 1 : 0;
    for (const auto& [key, value] : written) total += entryMeasure(key, value);
    if (bound == core_detail::plistio::Bound::fileSize) total = std::max(total, bytes);
    const std::uint64_t limit = objects ? limits.maxObjects : limits.maxFileBytes;
    if (total > limit) excess = total - limit;
  }
  struct Candidate {
    std::string key;
    std::uint64_t gain = 0;  // what leaving it out takes off the file, by the bound
    bool tooDeep = false;
  };
  std::vector<Candidate> candidates;
  for (const std::string& key : changed) {
    const auto it = written.find(key);
    if (it == written.end()) continue;
    const Weight w = weigh(it->second);
    Candidate c{key, entryMeasure(key, it->second), w.depth >= core_detail::plistio::kMaxNestingDepth};
    if (const auto kept = lastWritten ? lastWritten->find(key) : Dictionary::const_iterator{};
        lastWritten && kept != lastWritten->end()) {
      const std::uint64_t keptMeasure = entryMeasure(key, kept->second);
      c.gain = bound == core_detail::plistio::Bound::depth ? w.depth : c.gain > keptMeasure ? c.gain - keptMeasure : 0;
    }
    if (c.gain > 0 || c.tooDeep) candidates.push_back(std::move(c));
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.gain > b.gain; });
  std::vector<std::string> keys;
  std::uint64_t covered = 0;
  for (const Candidate& c : candidates) {
    if (bound == core_detail::plistio::Bound::depth ? !c.tooDeep : covered >= excess) continue;
    keys.push_back(c.key);
    covered += c.gain;
  }
  return keys;
}

// The largest keys for a log line, with their weights.
std::string heaviestKeys(const std::vector<std::pair<std::string, Weight>>& weights) {
  std::string out;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const Weight& w = weights[i].second;
    out += (i ? ", " : "") + core_detail::plistio::quoteForLog(weights[i].first) + " (" + std::to_string(w.bytes) +
           " bytes, " + std::to_string(w.objects) + " objects, " + std::to_string(w.depth) + " levels)";
  }
  return out;
}

// Of keys that read as one (text written as valid UTF-8: "k\xE9" and
// "k\xFF" are both "k" and U+FFFD), a file holds the entry of the first and
// the others repeat it, so that the reader holds none of them: the others
// are what does not read back, and without them the first does. Takes the
// first of each such group out of `lost` while another of it is there.
void blameTheRepeats(const Dictionary& stored, std::vector<std::string>& lost) {
  struct ReadAs {
    const std::string* first = nullptr;
    std::size_t lostOthers = 0;  // the others of the group that are lost
  };
  std::map<std::string, ReadAs> groups;
  for (const auto& [key, value] : stored) {
    ReadAs& group = groups[platform::validUtf8(key)];
    if (!group.first) group.first = &key;
  }
  for (const std::string& key : lost)
    if (ReadAs& group = groups[platform::validUtf8(key)]; group.first && *group.first != key) ++group.lostOthers;
  std::erase_if(lost, [&groups](const std::string& key) {
    const ReadAs& group = groups[platform::validUtf8(key)];
    return group.lostOthers > 0 && *group.first == key;
  });
}

// The keys of `stored` whose values, each alone in a file, would not read back.
std::vector<std::string> valuesNotReadBackAlone(const Dictionary& stored,
                                                const core_detail::plistio::ReadLimits& limits) {
  std::vector<std::string> lost;
  for (const auto& [key, value] : stored) {
    const Dictionary alone{{key, value}};
    const auto read = core_detail::plistio::fromBytes(core_detail::plistio::toBinary(alone), limits);
    if (!read || !core_detail::plistio::keysNotReadBack(read->dictionary, alone).empty()) lost.push_back(key);
  }
  return lost;
}

// What reading back a file just written found.
struct ReadBack {
  // The keys of the values it does not give back as they were stored.
  std::vector<std::string> lost;
  // The entries kept unread that it does not give back as they were
  // written (their places among those written).
  std::vector<std::size_t> keptLost;
  // The file as a whole is at fault, not a value: it failed for every value
  // while each of them alone reads back (a fault of the write, not of the values).
  bool writeFault = false;
  std::string error;  // how the file failed, for a fault of the write
};

// Reads back `file` (just written from `stored` and `kept`) through the
// descriptor that wrote it. A file that fails for every value (it does not
// read at all, or gives none of them back) is put down to the values that
// alone would not read back either; when none would, to the write.
ReadBack readBackWritten(const core_detail::NewFile& file, const Dictionary& stored,
                         const core_detail::plistio::KeptEntries& kept,
                         const core_detail::plistio::ReadLimits& limits) {
  ReadBack out;
  if (auto reading = core_detail::StoreFile::readBack(file, limits); !reading) {
    out.error = std::move(reading).error().why;
  } else {
    Dictionary& read = reading->dictionary;
    const core_detail::plistio::KeptEntries& readKept = reading->kept;
    // An entry kept on disk reads back kept again, or whole now that it is
    // within the bounds: then it is no value of the store's.
    Dictionary wholeNow;
    for (const core_detail::plistio::KeptEntry& entry : kept)
      if (entry.key && !stored.contains(*entry.key))
        if (const auto it = read.find(*entry.key); it != read.end()) wholeNow.insert(*it);
    for (const auto& [key, value] : wholeNow) read.erase(key);
    out.lost = core_detail::plistio::keysNotReadBack(read, stored);
    if (!out.lost.empty()) blameTheRepeats(stored, out.lost);
    const auto storedLost = std::count_if(out.lost.begin(), out.lost.end(),
                                          [&stored](const std::string& key) { return stored.contains(key); });
    if (stored.empty() || static_cast<std::size_t>(storedLost) < stored.size()) {
      out.keptLost = core_detail::plistio::keptNotReadBack(kept, readKept, wholeNow);
      return out;
    }
    out.error = "it gives back none of the " + std::to_string(stored.size()) + " values written";
  }
  out.lost = valuesNotReadBackAlone(stored, limits);
  out.writeFault = out.lost.empty();
  return out;
}

// What the file at `shownPath` keeps for `keys`, left out of a save: the
// value it held for a key (`kept` holds it, or `keptOnDisk` unread), or none.
std::string whatTheFileKeeps(const std::string& shownPath, const std::vector<std::string>& keys,
                             const Dictionary& kept, const core_detail::plistio::KeptEntries& keptOnDisk) {
  std::set<std::string_view> unread;
  for (const core_detail::plistio::KeptEntry& entry : keptOnDisk)
    if (entry.key) unread.insert(*entry.key);
  std::vector<std::string> earlier, none;
  for (const std::string& key : keys) (kept.contains(key) || unread.contains(key) ? earlier : none).push_back(key);
  std::string out = shownPath;
  if (!earlier.empty()) out += " keeps the values it held for " + core_detail::plistio::firstKeysNamed(earlier);
  if (!earlier.empty() && !none.empty()) out += " and";
  if (!none.empty()) out += " holds no value for " + core_detail::plistio::firstKeysNamed(none);
  return out + "; the values left out stay in memory until the app quits";
}

// What a save is given: the same in every round.
struct SaveRequest {
  const core_detail::Place& place;
  const std::string& shownPath;
  const std::shared_ptr<const Dictionary>& values;
  const Dictionary* lastWritten;  // what the file holds as the store last wrote it; none before the first save
  const Dictionary& kept;         // the same, empty when there is none
  const KeptOnDisk& keptOnDisk;
  const core_detail::plistio::ReadLimits& limits;
  const core_detail::plistio::FileSeen& seen;
};

// What changes from round to round of a save: the outcome so far (the
// values left out and why), the values changed since the last good write not
// left out yet, and the keys left out whose earlier value is dropped too.
struct SaveState {
  SaveOutcome out;
  std::vector<std::string> changed;
  std::set<std::string> dropped;
  // The entries kept unread left out (of those the file keeps), not reading back.
  std::set<const core_detail::plistio::KeptEntry*> keptDropped;
};

// Whether a round settled the save or another one is to be tried.
enum class Round { again, settled };

// Where a save starts: a value left out before that is still the same is
// left out at once; every other value the file does not hold as it is now
// is a changed one, which a round may leave out.
SaveState startSave(const SaveRequest& request, const Dictionary& leftBefore) {
  SaveState state;
  for (const auto& [key, value] : leftBefore)
    if (const auto it = request.values->find(key); it != request.values->end() && it->second == value)
      state.out.leftOut->insert(*it);
  const Dictionary* lastWritten = request.lastWritten;
  for (const auto& [key, value] : *request.values) {
    if (state.out.leftOut->contains(key)) continue;
    const auto kept = lastWritten ? lastWritten->find(key) : Dictionary::const_iterator{};
    if (!lastWritten || kept == lastWritten->end() || !(kept->second == value)) state.changed.push_back(key);
  }
  return state;
}

// The values this round writes: every value but those left out, and for a
// key left out the value the file held for it, unless that one is dropped.
// Built entry by entry: a value left out (a large one, often) is never copied.
std::shared_ptr<const Dictionary> valuesToWrite(const SaveRequest& request, const SaveState& state) {
  if (state.out.leftOut->empty()) return request.values;
  auto filtered = std::make_shared<Dictionary>();
  for (const auto& entry : *request.values) {
    if (!state.out.leftOut->contains(entry.first)) {
      filtered->emplace_hint(filtered->end(), entry);
      continue;
    }
    if (state.dropped.contains(entry.first)) continue;
    if (const auto earlier = request.kept.find(entry.first); earlier != request.kept.end())
      filtered->emplace_hint(filtered->end(), *earlier);
  }
  return filtered;
}

// The entries the file keeps unread that this round writes back: those of
// keys the app did not write, and of those whose value is left out; none
// left out for not reading back. `from` gets, for each, the entry it copies.
std::shared_ptr<const core_detail::plistio::KeptEntries> keptToWrite(
    const SaveRequest& request, const SaveState& state, std::vector<const core_detail::plistio::KeptEntry*>& from) {
  auto entries = std::make_shared<core_detail::plistio::KeptEntries>();
  // The app writes a key it changed, unless its value is left out.
  const auto writes = [&](const std::string& key) {
    return request.keptOnDisk.changes->contains(key) && !state.out.leftOut->contains(key);
  };
  for (const core_detail::plistio::KeptEntry& entry : *request.keptOnDisk.entries) {
    if (state.keptDropped.contains(&entry)) continue;
    if (core_detail::goesBack(entry, writes)) {
      entries->push_back(entry);
      from.push_back(&entry);
    }
  }
  return entries;
}

// Leaves the changed value of `key` out of the rounds to come.
void leaveOut(const SaveRequest& request, SaveState& state, const std::string& key) {
  state.out.leftOut->insert(*request.values->find(key));
  std::erase(state.changed, key);
}

// Settles the save as refused: the file stays as it was.
Round refuse(SaveState& state, std::string error) {
  state.out.result = SaveOutcome::Result::refused;
  state.out.error = std::move(error);
  return Round::settled;
}

// Settles the save as a write that failed, tried again with the next change.
Round notWritten(SaveState& state, std::string error) {
  state.out.result = SaveOutcome::Result::notWritten;
  state.out.error = std::move(error);
  return Round::settled;
}

// The file a round would write, and the first bound of the reader it passes.
struct RoundFile {
  std::shared_ptr<const Dictionary> values;
  std::shared_ptr<const core_detail::plistio::KeptEntries> kept;
  std::vector<const core_detail::plistio::KeptEntry*> keptFrom;  // the entry of the file each of `kept` copies
  std::string bytes;
  core_detail::plistio::BoundPassed passed;  // none when it passes no bound
};

// Builds this round's file. The values are held to every bound of the
// reader; with the entries kept unread, the file as a whole to its own.
RoundFile buildFile(const SaveRequest& request, const SaveState& state) {
  RoundFile file;
  file.values = valuesToWrite(request, state);
  file.kept = keptToWrite(request, state, file.keptFrom);
  file.bytes = core_detail::plistio::toBinary(*file.values);
  auto within = core_detail::plistio::withinBounds(file.bytes, request.limits);
  if (!file.kept->empty()) {
    file.bytes = core_detail::plistio::fileBytes(*file.values, *file.kept);
    if (within) within = core_detail::plistio::withinFileBounds(file.bytes, request.limits);
  }
  if (!within) file.passed = std::move(within).error();
  return file;
}

// Decides what to leave out of a file beyond a bound of the reader: the
// changed values that take it furthest beyond (keysBeyond). When no changed
// value takes any of it (or the file is malformed), the save is refused.
Round leaveOutBeyondBound(const SaveRequest& request, SaveState& state, const RoundFile& file) {
  const core_detail::plistio::Bound bound = file.passed.bound;
  const auto keys = bound == core_detail::plistio::Bound::malformed ? std::vector<std::string>{}
                                                       : keysBeyond(*file.values, state.changed, request.lastWritten,
                                                                    bound, file.bytes.size(), request.limits);
  if (keys.empty())
    return refuse(state, "the file of " + std::to_string(file.bytes.size()) + " bytes would not read back (" +
                             file.passed.why + ") even without the values changed since it was last written");
  for (const std::string& key : keys) leaveOut(request, state, key);
  state.out.newlyLeftOut.push_back(
      "the values of " + core_detail::plistio::firstKeysNamed(keys) + ": the file of " +
      std::to_string(file.bytes.size()) + " bytes would not read back (" + file.passed.why +
      "); the largest keys are " + heaviestKeys(heaviest(*file.values, bound, 3)) + ". " +
      whatTheFileKeeps(request.shownPath, keys, request.kept, *request.keptOnDisk.entries));
  return Round::again;
}

// Decides what to leave out of a file that did not read back as written
// (`read`): a changed value is left out; an earlier value kept for a key
// left out is dropped, and so is a value not changed (the file then holds
// none for its key); an entry kept unread is left out. Each is named. When
// nothing is left to leave out, the save is refused.
Round leaveOutNotReadBack(const SaveRequest& request, SaveState& state, const RoundFile& file, const ReadBack& read) {
  std::vector<std::string> named, droppedNow, unchanged, keptNamed;
  bool progressed = false;
  for (const std::string& key : read.lost) {
    if (std::find(state.changed.begin(), state.changed.end(), key) != state.changed.end()) {
      leaveOut(request, state, key);
      named.push_back(key);
    } else if (state.out.leftOut->contains(key)) {
      if (!state.dropped.insert(key).second) continue;
      droppedNow.push_back(key);
    } else if (request.values->contains(key)) {
      // A value written as the file held it that does not read back: the file holds none for its key.
      state.out.leftOut->insert(*request.values->find(key));
      state.dropped.insert(key);
      unchanged.push_back(key);
    } else {
      continue;
    }
    progressed = true;
  }
  for (const std::size_t i : read.keptLost) {
    const core_detail::plistio::KeptEntry* entry = file.keptFrom[i];
    if (!state.keptDropped.insert(entry).second) continue;
    keptNamed.push_back(core_detail::plistio::keptName(*entry));
    if (entry->key) state.out.keptLeftOut.push_back(*entry->key);
    progressed = true;
  }
  if (!progressed) return refuse(state, "the file written would not read back");
  if (!named.empty())
    state.out.newlyLeftOut.push_back("the values of " + core_detail::plistio::firstKeysNamed(named) +
                                     ": they would not read back as they were stored. " +
                                     whatTheFileKeeps(request.shownPath, named, request.kept,
                                                      *request.keptOnDisk.entries));
  if (!droppedNow.empty())
    state.out.newlyLeftOut.push_back((droppedNow.size() == 1 ? "the value " : "the values ") + request.shownPath +
                                     " held for " + core_detail::plistio::firstKeysNamed(droppedNow) +
                                     (droppedNow.size() == 1 ? ": it" : ": they") + " would not read back either");
  if (!unchanged.empty())
    state.out.newlyLeftOut.push_back(
        (unchanged.size() == 1 ? "the value of " : "the values of ") +
        core_detail::plistio::firstKeysNamed(unchanged) + (unchanged.size() == 1 ? ": it" : ": they") +
        " would not read back as stored, though unchanged. " + request.shownPath + " holds no value for " +
        (unchanged.size() == 1 ? "it" : "them") + "; the values left out stay in memory until the app quits");
  if (!keptNamed.empty())
    state.out.newlyLeftOut.push_back(
        (keptNamed.size() == 1 ? "the entry of " : "the entries of ") + core_detail::plistio::firstNamed(keptNamed) +
        " that the file kept unread: " + (keptNamed.size() == 1 ? "it" : "they") +
        " would not read back as the file held " + (keptNamed.size() == 1 ? "it. " : "them. ") + request.shownPath +
        " no longer holds " + (keptNamed.size() == 1 ? "it" : "them"));
  return Round::again;
}

// Writes a file within the reader's bounds beside the old one and puts it in
// place when it reads back, through the descriptor that wrote it, as meant.
// When it does not, the old file stays: a file that failed for every value
// with no value to blame is a write that failed, tried again with the next
// change; else what to leave out is decided (leaveOutNotReadBack). The file
// written beside is removed, unless put in place, as the round ends.
Round writeAndCheck(const SaveRequest& request, SaveState& state, const RoundFile& file) {
  auto aside = core_detail::plistio::writeAside(request.place, file.bytes);
  if (!aside) return notWritten(state, std::move(aside).error());
  const ReadBack read = readBackWritten(*aside, *file.values, *file.kept, request.limits);
  if (read.writeFault)
    return notWritten(state, aside->path().string() + " did not read back as it was written (" + read.error + ")");
  if (!read.lost.empty() || !read.keptLost.empty()) return leaveOutNotReadBack(request, state, file, read);
  auto stamp = aside->stamp();
  if (!stamp) return notWritten(state, std::move(stamp).error());
  const auto placed = core_detail::plistio::moveIntoPlace(*aside, request.place, request.seen);
  if (!placed) return notWritten(state, placed.error());
  if (*placed == core_detail::NewFile::Exchanged::another) {
    state.out.result = SaveOutcome::Result::another;
    return Round::settled;
  }
  state.out.result = SaveOutcome::Result::written;
  state.out.stamp = *stamp;
  state.out.written = file.values;
  state.out.keptWritten = file.kept;
  return Round::settled;
}

// One round of a save: the file as it stands is either beyond a bound, and
// values are left out for the next round, or written and checked.
Round saveRound(const SaveRequest& request, SaveState& state) {
  const RoundFile file = buildFile(request, state);
  if (file.passed.bound != core_detail::plistio::Bound::none) return leaveOutBeyondBound(request, state, file);
  return writeAndCheck(request, state, file);
}

}  // namespace

SaveOutcome writeLeavingOut(const DomainWrite& write) {
  const Dictionary noneKept;
  const SaveRequest request{write.place,        write.shownPath, write.values, write.lastWritten.get(),
                            write.lastWritten ? *write.lastWritten : noneKept,
                            write.kept,         write.limits,    write.seen};
  SaveState state = startSave(request, write.leftBefore ? *write.leftBefore : noneKept);
  while (saveRound(request, state) == Round::again) {
  }
  return std::move(state.out);
}

}  // namespace platform::defaults_detail
