// Internal to the platform: making and writing files without following a
// symbolic link, so that a link planted where a file of ours goes (dangling,
// looping, or naming a file of someone else's) never has that file created,
// truncated or written, and nothing already at a name is replaced unasked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// A file made new for writing, and the name it was made at.
struct NewFile {
  int fd = -1;
  std::string path;
};

// Makes a new file at `base`, else at `base.1`, `base.2`, ... (the first name
// at which nothing is, a link of any kind counting as something), with
// O_CREAT | O_EXCL | O_NOFOLLOW: what is already at a name is left as it is.
// None, with `error` ("cannot create NAME: why"), when none can be made.
std::optional<NewFile> createNewFile(const std::string& base, std::string& error);

// Writes all of `bytes` to `fd`: 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes);

// Opens the regular file at `path` to write it over (emptied), making it when
// nothing is there; a symbolic link at `path` is never followed and anything
// but a regular file is left as it is. -1, with `error` saying why, when it
// cannot.
int openToWriteOver(const std::string& path, std::string& error);

// What moveAside did: where the file went (or was to go), and why it did not.
struct MovedAside {
  bool moved = false;
  std::string aside;
  std::string error;
};

// Moves the file at `from` to `base`, or to `base-1`, `base-2`, ... (the first
// name at which nothing is), never replacing anything that is there.
MovedAside moveAside(const std::string& from, const std::string& base);

}  // namespace platform::detail
