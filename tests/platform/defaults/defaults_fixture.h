// Shared by the tests of the settings store, of its save and of the
// property-list codec under it: a fresh machine with helpers that read and
// write a settings file's bytes and restart the store.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/defaults/user_defaults.h"
#include "support/fresh_machine.h"
#include "support/property_lists.h"

namespace orvane_test {

class Defaults : public FreshMachine {
 protected:
  static std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A case of its own: a fresh machine whose app domain holds only "kept" =
  // 1, saved (what a case before saved removed), the log marked after.
  void startWithOneValueSaved(platform::UserDefaults& d) {
    startMachine();
    d.removePersistentDomain();
    d.set("kept", platform::Value(1));
    ASSERT_TRUE(d.synchronize());
    markLog();
  }
  // An orderly restart: the last save is waited for, then the file is read again.
  static void restart(platform::UserDefaults& d) {
    EXPECT_TRUE(d.synchronize());
    d.reload();
  }
};

// A binary settings file of one entry: key and value as ASCII text objects.
inline std::string oneEntryPlist(const std::string& key, const std::string& value) {
  BinaryPlistBuilder b;
  return b.bytes(b.dictionary({{b.ascii(key), b.ascii(value)}}));
}

}  // namespace orvane_test
