// A process's file-size limit (ulimit -f) lowered for a while, as a disk with
// no room: a write beyond it fails like any other failed write.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <utility>

namespace orvane_test {

class NoRoom {
 public:
  // Lowers the limit to `bytes` until roomAgain() or the end of this object.
  explicit NoRoom(rlim_t bytes = 64) {
    if (::getrlimit(RLIMIT_FSIZE, &before_) != 0) {
      ADD_FAILURE() << "the file-size limit cannot be read";
      return;
    }
    rlimit low = before_;
    low.rlim_cur = bytes;
    limited_ = ::setrlimit(RLIMIT_FSIZE, &low) == 0;
    if (!limited_) ADD_FAILURE() << "the file-size limit cannot be lowered";
  }
  ~NoRoom() { roomAgain(); }
  NoRoom(const NoRoom&) = delete;
  NoRoom& operator=(const NoRoom&) = delete;

  void roomAgain() {
    if (std::exchange(limited_, false)) {
      EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &before_), 0);
    }
  }

 private:
  rlimit before_{};
  bool limited_ = false;
};

}  // namespace orvane_test
