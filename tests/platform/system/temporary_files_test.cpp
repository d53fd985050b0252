/*
 * Checks that the temporary folder lies inside the file-system root, and that UUIDs repeat for the
 * same seed and have the version-4 form.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/paths.h"
#include "platform/sim/services.h"
#include "platform/system/temporary_files.h"
#include "support/text_patterns.h"
#include "system_services_fixture.h"

using namespace platform;
using orvane_test::SystemServices;

namespace {

TEST_F(SystemServices, TemporaryFolderIsInsideTheRootAndUUIDsFollowTheSeed) {
  const std::string tmp = temporaryDirectory();
  EXPECT_EQ(tmp.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(hostPath(tmp)));
  // A prefix match at position 0 means the host path starts with the root.
  EXPECT_EQ(hostPath(tmp).string().rfind(fileSystemRoot().string(), 0), 0u);

  sim::seedUUIDs(7);
  const std::string a = newUUIDString(), b = newUUIDString();
  // Reseeding with 7 restarts the sequence, so the first UUID comes again.
  sim::seedUUIDs(7);
  EXPECT_EQ(newUUIDString(), a);
  EXPECT_NE(a, b);
  EXPECT_TRUE(orvane_test::regexMatch(a, "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")) << a;
}

}  // namespace
