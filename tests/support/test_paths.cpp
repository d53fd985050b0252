/*
 * Each path is the text its ORVANE_..._PATH macro expands to.
 */
#include "support/test_paths.h"

namespace orvane_test {

const char* sourceDir() { return ORVANE_SOURCE_DIR_PATH; }
const char* testDataDir() { return ORVANE_TEST_DATA_DIR_PATH; }
const char* orvaneBinary() { return ORVANE_BINARY_PATH; }

}  // namespace orvane_test
