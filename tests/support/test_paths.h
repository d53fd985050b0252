// Where tests find their files: the source tree (machines/default.json), the
// test data (tests/data) and the built console. The paths are compiled into
// test_paths.cpp alone, so every other test file compiles to the same command
// line in every checkout and a compiler cache shares it between work trees.
#pragma once

namespace orvane_test {

const char* sourceDir();
const char* testDataDir();
// The console program `orvane` of this build.
const char* orvaneBinary();

}  // namespace orvane_test

// The names tests use for them.
#define ORVANE_SOURCE_DIR (::orvane_test::sourceDir())
#define ORVANE_TEST_DATA_DIR (::orvane_test::testDataDir())
#define ORVANE_BINARY (::orvane_test::orvaneBinary())
