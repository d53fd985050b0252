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
//
// A store of the home is written from this header alone: it implements
// KeyedStore (its lock, its StoreFile, how its content maps to keyed
// entries and back, the run's value of a key, and what it takes of a merge)
// and hands it, with its StoreSite, to StoreFile::load, save and look,
// which take every step on the file: the read (a value read in part is
// held by no key), the merge, the write (which entries kept unread go back,
// the exchange, what was written or why it failed, logged), and the look
// at a file set aside.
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
  // How a key of the store's content is named in a log line, as a person
  // knows what it holds ("the monitor ..., code 0x10"); none: the key
  // quoted.
  std::function<std::string(const std::string& key)> keyNamed = nullptr;

  std::string subject() const { return noun + " " + path; }
  // The first of `keys`, each named as keyNamed names it, for a log line.
  std::string keysNamed(const std::vector<std::string>& keys) const;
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

// The one rule of what a save writes back of the entries a file keeps
// unread: each goes back, unless the save writes its key (`writes`: the run
// changed it); an entry without a key as text always does.
template <class Writes>
bool goesBack(const plistio::KeptEntry& entry, Writes writes) {
  return !entry.key || !writes(*entry.key);
}
template <class Writes>
plistio::KeptEntries keptWrittenBack(const plistio::KeptEntries& unread, Writes writes) {
  plistio::KeptEntries out;
  for (const plistio::KeptEntry& entry : unread)
    if (goesBack(entry, writes)) out.push_back(entry);
  return out;
}

class StoreFile;

// What a store of the home is to its file, for StoreFile::load, save and
// look: each call is made under the store's lock (lock()) but where it says
// "without the lock"; the component holds the lock around each call on the
// store's state and never across a step on the file.
class KeyedStore {
 public:
  virtual ~KeyedStore() = default;

  // --- The store's state ---
  // Takes the store's lock (an empty one for a store whose caller holds it
  // through the whole load, save or look). Without the lock.
  virtual std::unique_lock<std::mutex> lock() = 0;
  // Its file, and what it knows of it.
  virtual StoreFile& file() = 0;
  // A step begins (at each walk to the file): whether the store is still the
  // one it began on is asked at each later step (stale), and a step that
  // finds it is not (read again, removed whole, a new machine) ends.
  virtual void began() {}
  virtual bool stale() const { return false; }
  // Notes what changed of the store's parts since it last noted them, before
  // a file is merged or written (the machine asks its parts). Without the lock.
  virtual void noteChanges() {}

  // --- How its content maps to keyed entries and back ---
  // The keyed entries of a file read, at a load or at a save (`when`):
  // `found.dictionary` holds the values read whole, `found.asRead()` the
  // file as read (values read in part too), and what the store cannot hold
  // is logged here. By default the file's own entries.
  virtual Dictionary keyedOf(plistio::FoundFile& found, StoreRead when);
  // The run's value of a key; null for none.
  virtual const Value* current(const std::string& key) = 0;
  // The store's content is `content` from now on: what a load read, or what
  // a merge gave (the file found with the run's changes that stand on top).
  virtual void take(std::shared_ptr<const Dictionary> content) = 0;
  // After a merge, without the lock (the machine hands the window server its sets).
  virtual void tookMerge() {}
  // The file keyed entries make. Without the lock. By default the entries themselves.
  virtual Dictionary fileOf(Dictionary keyed);
  // Just before a merge: the store's changes not noted in its file yet are.
  virtual void merging() {}

  // --- What a save writes ---
  // Whether a write is owed (files set aside looked at): by default a
  // change of the run's that is no first value, or a write owed.
  virtual bool owes();
  // A write begins (the machine decides which of its parts it writes).
  virtual void writing() {}
  // Whether the run's change of `key` is written now (by default yes; else it stays a change).
  virtual bool writesNow(const std::string& key);
  // Whether the save writes the file's entry `fileKey`, so that an entry
  // kept unread of it does not go back: by default, when the run changed it.
  virtual bool writes(const std::string& fileKey);
  // Whether a store holding nothing removes its file rather than write an empty one.
  virtual bool removesWhenEmpty() const { return false; }
  // This run's own changes, for the words of a read at a save ("this run's
  // changes to ..."); empty when there is none.
  virtual std::string changesNamed();

  // What a write of the store did.
  enum class Wrote {
    settled,  // written (or removed), or failed: the save is over
    another,  // another file was found in the exchange: it is read first
  };
  // Writes (or removes) the file where the walk leads, exchanging it in only
  // for the file `seen` names; a walk refused is a write that failed.
  // Without the lock. By default the component's write (StoreFile::write):
  // the keyed entries (writesNow) as fileOf makes them, the entries kept
  // unread that go back, exchanged in; a store that writes its own way
  // (leaving out what would not read back) tells its file what it wrote
  // (StoreFile::wrote) or why it could not (StoreFile::failed).
  virtual Wrote write(const StoreSite& site, const Result<Reached, PathLinks>& reached,
                      const plistio::FileSeen& seen);
};

// A store's file and what the store knows of it. The state is read and
// changed under the lock of the store that owns it; the steps on the file
// (load, save, look) take that lock only around what they read or change
// of it.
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
  // Whether a write holds a change of the run's of `key`: a file found that
  // is older than the change keeps the run's value.
  bool wroteChange(const std::string& key) const;
  bool changed(const std::string& key) const { return changes_->contains(key); }
  // Notes a change of `key`, made at `change.at`; or each of `changes`.
  void note(const std::string& key, KeyChange change);
  void note(const KeyChanges& changes);
  // The keys changed (with `more`), but for first values, for a log line:
  // "this run's changes to "a", "b"" (empty when there is none).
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
  // What the file holds once a save writes the run's changes: `onFile`
  // with each key changed set to `current`'s value.
  Dictionary content(const std::function<const Value*(const std::string&)>& current) const;
  // Whether the file `seen` (the one last read or written, at the name)
  // holds already what a write of the run's changes `writing` would put
  // there (`current` gives a key's value then, `keptBack` how many entries
  // kept unread go back): no write is owed, and every key changed holds the
  // value the file holds. A write is then none: the store tells its file it
  // wrote (wrote, with what the file holds), and nothing is written.
  bool holdsAlready(const plistio::FileSeen& seen, const KeyChanges& writing,
                    const std::function<const Value*(const std::string&)>& current, std::size_t keptBack) const;
  // The file holds `onFile` and `unread` now, seen as `seen`: the run's
  // changes are written (each keeping its time), but for `stillChanged`
  // (left out of the file).
  void wrote(std::shared_ptr<const Dictionary> onFile, std::shared_ptr<const plistio::KeptEntries> unread,
             plistio::FileSeen seen, std::shared_ptr<const KeyChanges> stillChanged = nullptr);
  // A write failed (or a save gave up) for `why`: logged as the store's
  // `words` say, the changes stay, a write is owed (with the next change and
  // at the end of the run), and `why` is why the store does not save.
  void failed(const StoreWords& words, const std::string& why);

  // --- The steps on the file ---
  // What a load found.
  struct Loaded {
    plistio::FoundFile::Kind kind = plistio::FoundFile::Kind::none;
    std::string why;  // kept, or set aside: why, in the words a person is told
  };
  // Reads `store`'s file (its own temporary files of an earlier run
  // removed) and makes what it holds the store's content (KeyedStore::take):
  // one that gives no dictionary is found as none (not there), set aside
  // (corrupt, and kept in sight) or kept (one that cannot be opened, or set
  // aside), each logged. Under the store's lock, which it holds throughout.
  static Loaded load(const StoreSite& site, KeyedStore& store);
  // Saves `store` over only the file it last read or wrote (see above), the
  // folders on the way made as `make` says: first takes a file set aside
  // that reads now, and writes nothing when no write is owed then; a file
  // found in its place is read and merged (at most kFilesFoundPerSave times,
  // then the save gives up and fails); then writes (KeyedStore::write).
  static void save(const StoreSite& site, MakeFolders make, KeyedStore& store);
  // Looks at `store`'s file, as soon after a change of the run as the
  // store's writer comes to it: a file set aside that reads now is taken,
  // and a file at the name that is another than the one last read or
  // written is read and merged at once, before another program may write it
  // again. Writes nothing.
  static void look(const StoreSite& site, KeyedStore& store);
  // Reads back, through the descriptor that wrote it, a file written beside
  // a store's file, as a store reads its file (a value read in part held by
  // no key): for a store that writes its own way and checks what it wrote.
  static Result<plistio::FoundFile, plistio::ReadError> readBack(const NewFile& file,
                                                                 const plistio::ReadLimits& limits);
  // The component's write of `store` (KeyedStore::write's own).
  static KeyedStore::Wrote write(const StoreSite& site, KeyedStore& store, const Result<Reached, PathLinks>& reached,
                                 const plistio::FileSeen& seen);

 private:
  // Reads the file; at a save, what was found is said too, with `changes`,
  // this run's own changes named. A value read in part is moved to
  // `readInPart`: no key holds it.
  static plistio::FoundFile read(const StoreSite& site, StoreRead when, const std::string& changes = {});
  // Merges `found`, read at a save (or set aside earlier), into the store;
  // false when the step is not to go on.
  static bool take(const StoreSite& site, KeyedStore& store, plistio::FoundFile found);
  // Takes each file set aside that reads now; false when the step is not to go on.
  static bool takeAside(const StoreSite& site, KeyedStore& store);
  // A save or look begins: the store notes its changes, and a file set
  // aside that reads now is taken; false when the step is not to go on.
  static bool begin(const StoreSite& site, KeyedStore& store);
  // Which file the store last read or wrote, as a walk to it begins.
  static plistio::FileSeen seenAgain(KeyedStore& store);
  // Reads another file found at the name and merges it; false when the step is not to go on.
  static bool takeAnother(const StoreSite& site, KeyedStore& store);

  void unreadIs(std::shared_ptr<const plistio::KeptEntries> unread);

  std::shared_ptr<const Dictionary> onFile_;
  std::shared_ptr<const plistio::KeptEntries> unread_;
  std::unordered_set<std::string> unreadKeys_;
  std::shared_ptr<const KeyChanges> changes_;
  // The run's changes written, each batch as a write held them, the latest
  // last (a key's latest batch gives its time): folded into one by a merge,
  // which reads them by key, and once they are many.
  std::vector<std::shared_ptr<const KeyChanges>> written_;
  KeyChanges writtenByKey() const;
  AsideFiles aside_;
  plistio::FileSeen seen_;
  bool kept_ = false;
  bool owed_ = false;
  std::string why_;
  bool lookQueued_ = false;
  std::optional<double> lastLook_;
};

}  // namespace platform::core_detail
