// The one mapping of the simulated Mac's paths onto the host that keeps them
// inside its root.
#include <gtest/gtest.h>

#include "platform/core/paths.h"

namespace {

// "." and ".." are resolved as the Mac resolves them, never above its root.
TEST(MacPaths, DotsResolveInsideTheRoot) {
  const struct {
    const char* path;
    const char* standardized;
  } cases[] = {
      {"/../../x", "/x"},
      {"/a/./b/../c/", "/a/c"},
      {"//a//b", "/a/b"},
      {"/..", "/"},
      {"", "/"},
      {"a/../../b", "/b"},
      {"/a/..b/...", "/a/..b/..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::standardizedPath(c.path), c.standardized) << c.path;
    EXPECT_EQ(platform::hostPath(c.path), platform::hostPath(c.standardized)) << c.path;
  }
  EXPECT_EQ(platform::hostPath("/../../x"), platform::fileSystemRoot() / "x");
}

}  // namespace
