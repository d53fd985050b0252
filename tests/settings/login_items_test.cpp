// The legacy helper login item as the user's job list shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/login_items.h"

using namespace orvane;

namespace {

// Only a job labelled exactly with the helper's identifier counts, and its OnDemand must be a
// Boolean true. The first such job decides even if a later one says true. Entries that are not
// dictionaries, or whose Label is not a string, are passed over and the scan goes on.
TEST(LoginItems, LegacyLoginItemIsReadFromTheHelpersJob) {
  using platform::Array, platform::Dictionary, platform::Value;
  // OnDemand is taken as any Value so that a case can give it a non-Boolean such as the integer 1.
  auto job = [](const char* label, Value onDemand) {
    return Value(Dictionary{{"Label", Value(label)}, {"OnDemand", onDemand}});
  };
  const std::string helper = "app.orvane.OrvaneHelper";
  struct Case {
    const char* name;
    Array jobs;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"no jobs", {}, false},
      {"helper on", {job("other", Value(true)), job(helper.c_str(), Value(true))}, true},
      {"helper off", {job(helper.c_str(), Value(false))}, false},
      {"OnDemand not a Boolean", {job(helper.c_str(), Value(1))}, false},
      {"first helper job counts", {job(helper.c_str(), Value(false)), job(helper.c_str(), Value(true))}, false},
      {"app itself is not the helper", {job("app.orvane.Orvane", Value(true))}, false},
      {"malformed entries skipped", {Value("junk"), Value(Dictionary{{"Label", Value(3)}}), job(helper.c_str(), Value(true))}, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isLegacyLoginItemEnabled(c.jobs), c.expected);
  }
}

}  // namespace
