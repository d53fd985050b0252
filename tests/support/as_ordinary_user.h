// Test support: a scope in which the test's thread goes without the
// capabilities that let root open and rename any file.
#pragma once

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvane_test {

// Root opens and renames any file. Inside this scope the test's thread (the
// one the store reads and writes on, on the virtual clock) goes without the
// capabilities that override permissions, keeping its user: the files and
// folders the test made are then an ordinary user's own, and their modes
// hold as they would for the app. Nothing is asked of the folders above the
// test's own (a temporary folder of mode 0700 is fine).
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
    switched_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~AsOrdinaryUser() {
    if (switched_) {
      EXPECT_EQ(::syscall(SYS_capset, &header_, saved_), 0);
    }
  }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool switched_ = false;
};

}  // namespace orvane_test
