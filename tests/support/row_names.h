// The names of a table's rows as parameterised tests: each row's `name`,
// kept to its letters and digits, as GoogleTest wants a test's name.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace orvane_test {

struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
      if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
  }
};

}  // namespace orvane_test
