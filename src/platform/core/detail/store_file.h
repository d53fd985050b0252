// Internal to the platform: the file of a store of the home (the settings,
// the owners table, the machine state), and everything a store knows of it,
// written once for all of them.
//
// A store's content is a set of keyed entries (a setting by its key, an
// owner by its path, a monitor's value by the monitor and its code); how it
// maps to them and back is the store's own. Per key the store file keeps
// the value it last read or wrote, this run's change since then (when it
// was made, by the wall clock, and whether it is a first value: one set only
// because a read found none), and the entries the file keeps unread; and
// whether the file is left as it is, whether a write is owed, and why the
// store cannot save.
//
// The file is reached from the home held, its last link followed. A file
// that does not read is looked at again while it keeps changing (another
// program writing it in place), then set aside (moved, and checked to be
// the file read, else put back) and kept in sight: held open, it is looked
// at again with every look and save, and once it reads (the other program
// was only slow) it is taken as a file found; one that cannot be opened is
// left as it is and never written over. A save writes over only the file
// last read or written: finding another there, it reads it and merges it
// with this run's changes (merge), at most kFilesFoundPerSave times a save;
// and the new file is exchanged in, what came out checked to be that file.
// The store looks at its file soon after each change of the run (look), so
// that what another program put there is merged before the run changes it
// again: a change of the file is dated by the file the store first saw it
// in, not by a later write of another key. A change of the run keeps its
// time once written, so that a file found that is older than it (a folder
// moved away and put back) keeps the run's value.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/detail/home_folder.h"
#include "platform/core/detail/plist_io.h"
#include "platform/core/paths.h"
#include "platform/core/result.h"
#include "platform/core/value.h"

namespace platform::core_detail {

// How many files a save reads in place of the one its store last read or
// wrote before it leaves the save to the next change: a file that is
// another each time it is read is being written by another program.
inline constexpr int kFilesFoundPerSave = 3;
// A file that does not read and was changed less than this long ago may be
// one another program is writing in place (truncated, then written): it is
// looked at again, every kLookAgainSeconds, for this long at most, before
// it is judged corrupt.
inline constexpr double kChangingFileSeconds = 1.0;
inline constexpr double kLookAgainSeconds = 0.05;

// When a store's file is read: at the load, or before a save that found
// another file than the one the store last read or wrote.
enum class StoreRead { load, save };

// Why a store holds a value it stored in this run.
enum class Stored {
  change,  // a change of the run's own
  first,   // set only because a read found none (a first launch's default, a
           // first reading): it gives way to a value a file found later holds
};

// The wall clock's time for a change a store notes now (seconds since 1970),
// made older by sim::setStoreChangeAge. It is the clock's cheap reading,
// which may lag the file system's times by some milliseconds: a file put in
// place less than kChangeTimeMargin after a change is not known to be later.
double changeTime();
inline constexpr double kChangeTimeMargin = 0.05;
void setChangeAge(double seconds);

// This run's change of one key since the file was last read or written.
struct KeyChange {
  double at = 0;  // changeTime() when it was made
  Stored kind = Stored::change;

  // A later change of the same key: its time, and a change outweighs a first value.
  void add(const KeyChange& later) {
    at = later.at;
    if (later.kind == Stored::change) kind = Stored::change;
  }
};
using KeyChanges = std::map<std::string, KeyChange>;
// Notes `change` of `key` in `changes`, after any change of it noted there.
void noteChange(KeyChanges& changes, const std::string& key, const KeyChange& change);

// What a store says of its file, in its own words.
struct StoreWords {
  std::string noun;  // "Settings file"
  std::string path;  // the file as it is shown: "/home/Library/Preferences/d.plist"
  // Who last read or wrote it ("the domain d", "the machine", "this run").
  std::string reader;
  // What a person is told when the file is left as it is ("the settings
  // file P"): what goes before "could not be opened (why)".
  std::string keptNoun;
  // The folder a file set aside is shown in.
  std::filesystem::path asideFolder;
  // What the store does when its file is left as it is (after "it was left
  // as it is"), at the load or at a save.
  std::function<std::string(StoreRead)> keptTail;
  // What the store does when a corrupt file was moved aside (after "it was
  // moved to A"), at the load or at a save.
  std::function<std::string(StoreRead)> asideTail;

  std::string subject() const { return noun + " " + path; }
};

// A file a store set aside, kept in sight: held open by a descriptor of its
// own, wherever it is moved, so that what another program still writes into
// it is not lost. It is looked at with each look and save of the store.
class AsideFile {
 public:
  // Holds the file `load` read at `reached` and set aside at `aside` in the
  // same folder (for a link at the name, the file it leads to, which stays
  // where it is); none when what is there now is another file.
  static std::shared_ptr<AsideFile> hold(const Reached& reached, const plistio::Load& load, const std::string& aside,
                                         std::filesystem::path shown);

  // What it holds, once it changed since it was set aside (or last looked
  // at) and reads: a file found (readAside), dated by its status change.
  // Taken once; none while it is unchanged, or changed but still not read.
  std::optional<plistio::FoundFile> lookAgain(const plistio::ReadLimits& limits);
  // Whether it was taken (it is no longer looked at).
  bool taken() const;
  // Where it was set aside, as shown.
  const std::filesystem::path& shown() const { return shown_; }

  AsideFile(Descriptor fd, FileStamp stamp, std::filesystem::path shown)
      : fd_(std::move(fd)), stamp_(stamp), shown_(std::move(shown)) {}

 private:
  mutable std::mutex mutex_;
  Descriptor fd_;
  FileStamp stamp_;
  bool taken_ = false;
  std::filesystem::path shown_;
};
using AsideFiles = std::vector<std::shared_ptr<AsideFile>>;

// How a store's file is reached, read and named (made when it is used: the
// home is another on each machine).
struct StoreSite {
  // The walk to the file from the home held.
  std::function<Result<Reached, PathLinks>(FinalLink, MakeFolders)> reach;
  plistio::ReadLimits limits;
  StoreWords words;
};

// A store's file and what the store knows of it. The state is read and
// changed under the lock of the store that owns it; read and save take no
// lock of it and touch none of it.
class StoreFile {
 public:
  StoreFile();

  // --- What the file holds, as last read or written ---
  // The values it holds, per key (none for a key it keeps unread).
  const std::shared_ptr<const Dictionary>& onFile() const { return onFile_; }
  // The entries it keeps unread, as it holds them.
  const std::shared_ptr<const plistio::KeptEntries>& unread() const { return unread_; }
  // Whether it keeps an entry of `key` unread.
  bool keepsUnread(const std::string& key) const { return unreadKeys_.contains(key); }
  // Which file it is: a save writes over that one only.
  const plistio::FileSeen& seen() const { return seen_; }

  // --- This run's changes since ---
  // Those not written yet; each written one keeps its time (written()).
  const std::shared_ptr<const KeyChanges>& changes() const { return changes_; }
  // The run's changes that a write holds, by key, each as last written:
  // a file found that is older than one of them keeps the run's value.
  const KeyChanges& written() const { return written_; }
  bool changed(const std::string& key) const { return changes_->contains(key); }
  // Notes a change of `key`, made at `change.at`; or each of `changes`.
  void note(const std::string& key, KeyChange change);
  void note(const KeyChanges& changes);
  // Takes `changes` as this run's changes since (a store that folds its own).
  void takeChanges(std::shared_ptr<const KeyChanges> changes) { changes_ = std::move(changes); }
  // The keys changed (with `more`), but for first values, for a log line:
  // "this run's changes to "a", "b"" (or "no change of this run's").
  std::string changesNamed(const KeyChanges& more = {}) const;

  // --- The file's standing ---
  // The file could not be read and is left as it is: the store never writes over it.
  bool isKept() const { return kept_; }
  // The file does not hold what the run holds (a write failed or gave up): one is owed.
  bool owesWrite() const { return owed_; }
  // Why the store does not save, in the words a person is told; empty while it saves.
  const std::string& whyNotSaved() const { return why_; }
  // Whether a file set aside is kept in sight (looked at by every look and save).
  bool watchesAside() const { return !aside_.empty(); }
  // The files set aside kept in sight, for a look without the store's lock.
  const AsideFiles& asideInSight() const { return aside_; }
  // The store does not save what it holds (a value left out, a save refused), for `why`.
  void notSaved(std::string why) { why_ = std::move(why); }

  // --- When the store looks at its file (look) ---
  // One look is queued at a time, as soon as a change is made, but no
  // sooner than kChangeTimeMargin after the last, so that a burst of
  // changes costs a look now and then (a file put there within the margin
  // of a change is not later than it anyway). The delay to queue a look
  // with after a change made now; none when one is queued already (which
  // costs no reading of the clock).
  std::optional<double> lookDelay();
  // A look starts now: a change from now on queues the next.
  void lookStarted();

  // --- What happens to the file ---
  // Forgets everything (a store that reads its file again, a fresh machine).
  void reset();
  // The store's content is its own whatever the file holds (a domain removed
  // whole, a new machine): the next save writes over whatever is there.
  void takeOver();
  // Takes what a load read; answers the dictionary it found (empty for none),
  // which is what the file holds from now on. A file it set aside is kept in sight.
  std::shared_ptr<const Dictionary> loaded(plistio::FoundFile found);
  // Merges `found`, read in place of the file last read or written, with
  // this run's changes, key by key: a key only the file changed keeps the
  // file's value; a key only this run changed gets the run's; where both
  // changed it the later change wins (the file's status change time
  // against the time of the run's change). A first value gives way to any
  // value the file holds that the store can read, and replaces an entry
  // the file keeps unread, as any value the run stores there does; a key
  // the run removed stays removed. A file set aside costs only itself: the
  // run keeps everything it last read or wrote. The store's content after
  // (the file's, with the run's changes that stand on top; `current` gives
  // the run's value of a key it changed, null for none), or none when the
  // file is left as it is. The file found is what the store last read from
  // now on. A change the run already wrote counts as a change here too:
  // where the file found holds another value than the one written, the
  // later change wins, and the run's, standing, is written again; a file
  // that holds none (one removed) keeps the run's. A file set aside earlier
  // that reads now (readAside) is merged the same way, but the file at the
  // name stays the one the store last read or wrote, and a write is owed.
  std::optional<Dictionary> merge(plistio::FoundFile found,
                                  const std::function<const Value*(const std::string&)>& current,
                                  const StoreWords& words);
  // What a save writes: `onFile` with each key changed set to `current`'s value.
  Dictionary content(const std::function<const Value*(const std::string&)>& current) const;
  // The entries kept unread that a save writes back: those of keys the run
  // did not change.
  plistio::KeptEntries keptToWrite() const;
  // The file holds `onFile` and `unread` now, seen as `seen`: the run's
  // changes are written (each keeping its time), but for `stillChanged`
  // (left out of the file).
  void wrote(std::shared_ptr<const Dictionary> onFile, std::shared_ptr<const plistio::KeptEntries> unread,
             plistio::FileSeen seen, std::shared_ptr<const KeyChanges> stillChanged = nullptr);
  // A write failed (or gave up) for `why`: the changes stay, and a write is owed.
  void failed(std::string why);

  // --- The steps on the file, without the store's lock ---
  // Reads the file (its own temporary files of an earlier run removed): one
  // that gives no dictionary is found as none (not there), set aside
  // (corrupt) or kept (one that cannot be opened, or set aside), each
  // logged; at a save, what was found is said too, with `changes`, this
  // run's own changes named.
  static plistio::FoundFile read(const StoreSite& site, StoreRead when, const std::string& changes = {});

  // What a write of the store did.
  enum class Wrote {
    settled,  // written (or removed), or failed: the save is over
    another,  // another file was found in the exchange: it is read first
  };
  // The steps of a save the store takes itself, each under its own lock
  // where it touches the store.
  struct SaveSteps {
    // The file the store last read or wrote (seen()).
    std::function<plistio::FileSeen()> seen;
    // Writes (or removes) the file where the walk leads, exchanging it in
    // only for the file `seen` names; a walk refused is a write that failed.
    std::function<Wrote(const Result<Reached, PathLinks>&, const plistio::FileSeen&)> write;
    // This run's own changes, for the words of a read.
    std::function<std::string()> changes;
    // Takes the file found there instead (merge); false when the save is not to go on.
    std::function<bool(plistio::FoundFile)> take;
    // The save gave up, another file being there each time (`why`): the
    // store keeps its changes for the next save, as for a write that failed.
    std::function<void(const std::string& why)> gaveUp;
    // The files set aside kept in sight (asideInSight()).
    std::function<AsideFiles()> aside;
    // Whether a write is owed once the files set aside were looked at: a
    // change of the run's, a write that failed, or a file set aside taken.
    std::function<bool()> owes;
  };
  // Saves over only the file the store last read or wrote (see above), the
  // folders on the way made as `make` says; first takes a file set aside
  // that reads now, and writes nothing when no write is owed then.
  static void save(const StoreSite& site, MakeFolders make, const SaveSteps& steps);
  // Looks at the file, as soon after a change of the run as the store's
  // writer comes to it: a file set aside that reads now is taken, and a
  // file at the name that is another than the one last read or written is
  // read and merged at once (take), before another program may write it
  // again. Writes nothing.
  static void look(const StoreSite& site, const SaveSteps& steps);

 private:
  void unreadIs(std::shared_ptr<const plistio::KeptEntries> unread);

  std::shared_ptr<const Dictionary> onFile_;
  std::shared_ptr<const plistio::KeptEntries> unread_;
  std::unordered_set<std::string> unreadKeys_;
  std::shared_ptr<const KeyChanges> changes_;
  KeyChanges written_;
  AsideFiles aside_;
  plistio::FileSeen seen_;
  bool kept_ = false;
  bool owed_ = false;
  std::string why_;
  bool lookQueued_ = false;
  std::optional<double> lastLook_;
};

}  // namespace platform::core_detail
