// Regular expressions (ECMAScript) for tests that read text output. They are
// compiled in one file of the support library, so a test file does not pay for
// instantiating <regex> itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane_test {

// The first match of `pattern` in `text`: the whole match, then each group
// (an empty text for a group that took no part); empty when nothing matches.
std::optional<std::vector<std::string>> regexSearch(const std::string& text, const std::string& pattern);
// The same when the whole of `text` matches `pattern`.
std::optional<std::vector<std::string>> regexMatch(const std::string& text, const std::string& pattern);

}  // namespace orvane_test
