/*
 * Checks the text the log records: how the items of one call are joined and how describe writes
 * numbers, optionals, enum cases and stored values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/control.h"
#include "base/direction.h"
#include "base/log.h"
#include "base/pref_key.h"
#include "support/app_fixture.h"

using namespace orvane;

namespace {

class Log : public orvane_test::AppTest {};

// Each item is followed by one space. An empty optional adds nothing but its space, so "Empty
// item" and "end" end up two spaces apart, and a call with no items logs "".
TEST_F(Log, EveryItemIsFollowedByOneBlank) {
  log("Configure with token 5 finished");
  log("AVAudioPlayer error -", "x");
  log();
  log("Empty item", std::optional<int>(), "end");
  log("Configure with token " + describe(std::int64_t{7}) + " finished");
  EXPECT_EQ(logged(), (std::vector<std::string>{
                          "Configure with token 5 finished ",
                          "AVAudioPlayer error - x ",
                          "",
                          "Empty item  end ",
                          "Configure with token 7 finished ",
                      }));
}

TEST_F(Log, ValuesAreDescribedAsTheLogShowsThem) {
  struct Case {
    std::string described;
    std::string expected;
  };
  // Doubles always show a decimal point or an exponent. Fixed notation holds up to 1e15 and down
  // to 0.0001, and 1e16 and 0.00001 switch to exponents. Floats print their own shortest form.
  const std::vector<Case> cases = {
      {describe(4480.0), "4480.0"},
      {describe(0.0), "0.0"},
      {describe(-0.0), "-0.0"},
      {describe(-2.0), "-2.0"},
      {describe(0.1), "0.1"},
      {describe(0.25f), "0.25"},
      {describe(0.1f), "0.1"},  // the float's own shortest form, not 0.10000000149011612
      {describe(1.0 / 3.0), "0.3333333333333333"},
      {describe(1e15), "1000000000000000.0"},
      {describe(1e16), "1e+16"},
      {describe(0.0001), "0.0001"},
      {describe(0.00001), "1e-05"},
      {describe(16777215.0f), "16777215.0"},
      {describe(1e8f), "1e+08"},
      {describe(std::numeric_limits<double>::infinity()), "inf"},
      {describe(-std::numeric_limits<double>::infinity()), "-inf"},
      {describe(std::nan("")), "nan"},
      {describe(true), "true"},
      {describe(std::int64_t{-12}), "-12"},
      {describe(std::uint32_t{4294967295u}), "4294967295"},
      {describe(std::optional<double>(2.0)), "2.0"},
      {describe(std::optional<std::string>()), ""},
      {describe(PrefKey::disableEditFvoritesViaSlider), "disableEditFvoritesViaSlider"},
      {describe(Control::rGamma), "rGamma"},
      {describe(Direction::bottomRight), "bottomRight"},
      // A stored value reads as the settings store prints it: a Boolean as a number.
      {describe(platform::Value(true)), "1"},
      {describe(platform::Value(std::string("Norvik"))), "Norvik"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // SCOPED_TRACE labels a failure with the case index, because the expected texts repeat.
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].described, cases[i].expected);
  }
}

}  // namespace
