// Internal to the platform: every step on a file that the platform reads,
// writes, removes or moves aside is taken relative to the folder it lies in,
// held open by a descriptor. The folders of the simulated Mac are reached
// from the home the run holds, one folder at a time (detail/home_folder.h),
// and the file is then made, written, read back, renamed and removed in that
// open folder, never by a path string again. So a folder on the way swapped
// for a link in the meantime (a race another program can win) is never
// followed: nothing is made, written or removed where it leads. A file is
// made new (never through a link at its name), and nothing already at a name
// is replaced unasked.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace platform::sim {
enum class FileStep;  // sim/files.h
}

namespace platform::core_detail {

// Whether the folders missing on a path are made.
enum class MakeFolders { no, yes };

// An open file descriptor, closed when it is let go of.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// A folder held open, or why it could not be opened.
class Folder {
 public:
  Folder() = default;
  // The folder at `path`, a host path, opened from "/" one folder at a time,
  // none followed when it is a link. With MakeFolders::yes a folder missing
  // on the way is made. For a host path a test or a person gives; the
  // simulated Mac's own files are reached from the home the run holds
  // (detail/home_folder.h).
  static Folder open(const std::filesystem::path& path, MakeFolders make);
  // The folder at `path` as the host resolves it, links on the way followed:
  // a path a person typed (a picture's), whose folders are theirs to choose.
  static Folder openAsNamed(const std::filesystem::path& path);
  // The folder open at `fd` (taken over), reached at `path`.
  static Folder held(Descriptor fd, std::filesystem::path path);
  // A folder that is not open, for `why` ("cannot open the folder F: why");
  // `missing` when it, or a folder on its way, is not there.
  static Folder notOpen(std::filesystem::path path, std::string why, bool missing);

  Folder(Folder&&) noexcept = default;
  Folder& operator=(Folder&&) noexcept = default;
  // The same folder, held by a descriptor of its own.
  Folder again() const;

  explicit operator bool() const { return fd_.get() >= 0; }
  int fd() const { return fd_.get(); }
  // The path it was opened by, for what is said of it.
  const std::filesystem::path& path() const { return path_; }
  // Why it is not open ("cannot open the folder F: why").
  const std::string& error() const { return error_; }
  // Whether it is not open because it, or a folder on its way, is not there.
  bool missing() const { return missing_; }

 private:
  Descriptor fd_;
  std::filesystem::path path_;
  std::string error_;
  bool missing_ = false;
};

// Where a file is: the folder it lies in, held open, and its name there.
struct Place {
  Folder folder;
  std::string name;

  // Its path, for what is said of it.
  std::filesystem::path path() const { return folder.path() / name; }
  // The place of the host path `path`, its folder opened as Folder::open does.
  static Place atHostPath(const std::filesystem::path& path, MakeFolders make);
  Place again() const { return {folder.again(), name}; }
};

// Which file a name held at one moment: its device and inode, unfollowed.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Which file a name held, and as what: its identity, its size and its
// modification time (to the nanosecond), unfollowed. A file written over in
// place keeps its identity but not these.
struct FileStamp {
  FileIdentity file;
  off_t size = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
  static FileStamp of(const struct stat& info);
};

// The stamp of what is at `name` in `folder`, unfollowed (a link itself);
// none when nothing is there, or a folder on its way is not. Something that
// cannot be looked at gets a stamp of no file's.
std::optional<FileStamp> stampAt(const Folder& folder, const std::string& name);

// A file made new in a held folder, open for reading and writing: written,
// read back through the descriptor that wrote it, then put in place of
// another name in the folder. One let go of before that is removed (when
// what is at its name is still it).
class NewFile {
 public:
  // Makes a new file in `folder` at `base`, else at `base.1`, `base.2`, ...
  // (the first name at which nothing is, a link of any kind counting as
  // something), with O_CREAT | O_EXCL | O_NOFOLLOW: what is already at a name
  // is left as it is. The file, or why it was not made ("cannot create P:
  // why", or the folder's own error when it is not open).
  static Result<NewFile> make(Folder folder, const std::string& base);

  NewFile(NewFile&& other) noexcept = default;
  NewFile& operator=(NewFile&& other) = delete;
  ~NewFile() { letGo(); }

  int fd() const { return fd_.get(); }
  const Folder& folder() const { return folder_; }
  // Its path.
  std::filesystem::path path() const { return folder_.path() / name_; }
  // What a failed write or replace names: its own path, or the file it
  // stands in for (see shownAs).
  std::filesystem::path shownPath() const { return shown_.empty() ? path() : shown_; }
  // Names the file it is written for in what is said of a failed write.
  void shownAs(std::filesystem::path target) { shown_ = std::move(target); }

  // Writes all of `bytes` (a write beyond the file-size limit fails as any
  // other); done, or why not ("cannot write P: why").
  Result<void> write(std::string_view bytes);
  // Puts the file in place of `name` in its folder; done, or why not
  // ("cannot replace P: why").
  Result<void> replace(const std::string& name);
  // What an exchange found at the name it put the file in place of.
  enum class Exchanged {
    placed,   // the file expected was there: the new one is in its place, and it is removed
    another,  // another was there (or none where one was expected, or one where none was):
              // it is left at the name as it was, and the new file is not in place
  };
  // Puts the file in place of `name` in one step, as long as what that step
  // takes out is `expected` (none: nothing is there): the two names are
  // exchanged, and what came out is checked to be that file before it is
  // removed; another that came out is exchanged back. A file system that
  // cannot exchange two names (nor rename without replacing) is given a
  // plain rename after the check, as replace does. Done, or why not.
  Result<Exchanged> exchange(const std::string& name, const std::optional<FileStamp>& expected);
  // Its stamp as written so far, which its name keeps once it is in place
  // (a rename changes neither its size nor its modification time).
  Result<FileStamp> stamp() const;

 private:
  NewFile(Folder folder, Descriptor fd, std::string name)
      : folder_(std::move(folder)), fd_(std::move(fd)), name_(std::move(name)) {}
  void letGo();

  Folder folder_;
  Descriptor fd_;
  std::string name_;
  std::filesystem::path shown_;
  bool placed_ = false;
};

// Writes all of `bytes` to `fd`: 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes);

// Makes the file `name` in `folder` hold `bytes`, making it when nothing is
// there: the bytes go to a file made new beside it, which then takes its
// place, so a write that fails (no room, a file-size limit) leaves what was
// there whole and nothing beside it, and another name of the file (a hard
// link) keeps what it held. A symbolic link at the name is refused, never
// written through, and so is anything but a regular file. A file written
// over keeps its mode. Done, or why not.
Result<void> replaceWhole(const Folder& folder, const std::string& name, std::string_view bytes);

// Removes the file `name` in `folder` (nothing there is no fault); done, or why not.
Result<void> removeFile(const Folder& folder, const std::string& name);

// What moveAside did: the name the file went to (or was to go to), and why it did not.
struct MovedAside {
  bool moved = false;
  // Not moved: another file than the one expected was at the name (it is there again).
  bool another = false;
  std::string aside;
  std::string error;
};

// Moves what is at `from` in `folder` (a link itself, never what it leads
// to) to `base`, or to `base-1`, `base-2`, ... (the first name at which
// nothing is), never replacing anything that is there. With `expected`,
// what moved is then checked to be that file (the very one a load read, as
// it was read): another put there since goes back to `from`, and is not
// moved.
MovedAside moveAside(const Folder& folder, const std::string& from, const std::string& base,
                     std::optional<FileStamp> expected = std::nullopt);

// The names in `folder` (a folder that cannot be listed gives none).
std::vector<std::string> namesIn(const Folder& folder);

// What the file `name` in `folder` is, when it is not a regular file: "a
// symbolic link to T", "a folder", "a FIFO", "a socket" or "a device", as
// `info` (its own, unfollowed, for a link) says. None for a regular file.
std::optional<std::string> oddFileKind(int folder, const char* name, const struct stat& info);

// Gives the hook the step about to be taken on `path` (see sim::FileStep).
void fileStep(sim::FileStep step, const std::filesystem::path& path);

// Makes the file system one that cannot exchange two names nor rename
// without replacing (sim::setRenameFlagsUnsupported hands it here).
void setRenameFlagsUnsupported(bool unsupported);

// Runs `hook` at each step of sim::FileStep (sim::setFileStepHook, the
// inspection side's, hands it here).
void setFileStepHook(std::function<void(sim::FileStep, const std::filesystem::path&)> hook);

// The lock file that holds the home: no file facility opens, reads, writes,
// moves or replaces it, whichever name or link reaches it. The lock names it
// while it holds it (by its open descriptor and its path) and lets go of it.
void setLockFile(int fd, const std::filesystem::path& path);
void clearLockFile();
// Why the file `info` describes is not for a file facility to touch, when it
// is the lock file ("it names P, the lock that holds the home, ..."); none
// for any other.
std::optional<std::string> lockFileWords(const struct stat& info);

}  // namespace platform::core_detail
