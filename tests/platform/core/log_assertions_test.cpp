// The log assertions the tests use: a failure shows the log, order is checked.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/log_assertions.h"

namespace orvane_test {
namespace {

// Each message ends in a space, which the expected listings below keep before every newline.
const std::vector<std::string> kLog = {"Initializing ", "Configure request received ", "Done initializing "};

TEST(LogAssertions, AFailurePrintsEveryLoggedMessage) {
  auto result = logHas(kLog, "Terminating ");
  EXPECT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("no message has \"Terminating \""), std::string::npos) << message;
  // A failure lists every message on its own line, indented two spaces and numbered from 0.
  EXPECT_NE(message.find("  0: Initializing \n  1: Configure request received \n  2: Done initializing \n"),
            std::string::npos)
      << message;
  // Through EXPECT_TRUE, as the tests use it.
  EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(logHas(kLog, "Terminating ")), "1: Configure request received");
  // An empty log is reported in words rather than as an empty listing.
  EXPECT_NE(std::string(logHas({}, "x").message()).find("the log is empty"), std::string::npos);
}

TEST(LogAssertions, AMatchSaysWhichMessageForExpectFalse) {
  auto result = logHas(kLog, "request");
  EXPECT_TRUE(result);
  EXPECT_NE(std::string(result.message()).find("message 1 has \"request\": Configure request received "),
            std::string::npos);
  // On a match the message names the index of the message holding the text, so a failing
  // EXPECT_FALSE shows where it was found.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(logHas(kLog, "request")), "message 1 has");
}

TEST(LogAssertions, InOrderNeedsEachTextInALaterMessage) {
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{"Initializing", "Configure", "Done"}, true},
      {{"Initializing", "Done"}, true},
      {{}, true},
      {{"Done", "Configure"}, false},
      {{"initializing", "initializing"}, false},  // one message cannot count twice
      {{"Configure", "Terminating"}, false},
  };
  // An empty list of texts passes, since there is nothing to find.
  for (const auto& [texts, passes] : cases) {
    auto result = logHasInOrder(kLog, texts);
    EXPECT_EQ(static_cast<bool>(result), passes) << ::testing::PrintToString(texts) << result.message();
    if (!passes) {
      // Every failing case lists the whole log, so its last message appears.
      EXPECT_NE(std::string(result.message()).find("2: Done initializing"), std::string::npos);
    }
  }
  // "Done" matches message 2, and no later message holds "Configure", so the failure names both
  // texts and that index.
  EXPECT_NE(std::string(logHasInOrder(kLog, {"Done", "Configure"}).message())
                .find("no message has \"Configure\" after \"Done\" (message 2)"),
            std::string::npos);
}

}  // namespace
}  // namespace orvane_test
