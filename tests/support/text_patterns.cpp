/*
 * Runs ECMAScript regular expressions over test text, answering the match's groups, or nothing
 * when the pattern does not match; compiled patterns are kept for the run behind a mutex.
 */
#include "support/text_patterns.h"

#include <map>
#include <mutex>
#include <regex>

namespace orvane_test {

namespace {

// Each pattern is compiled once; tests call these in loops over output lines.
const std::regex& compiled(const std::string& pattern) {
  static std::mutex mutex;
  static std::map<std::string, std::regex> patterns;
  std::lock_guard lock(mutex);
  auto it = patterns.find(pattern);
  // The reference stays good after unlocking, as std::map never moves its entries and none is
  // erased.
  if (it == patterns.end()) it = patterns.emplace(pattern, std::regex(pattern)).first;
  return it->second;
}

// Index 0 holds the whole match, then each group in order; a group that took no part gives empty
// text.
std::vector<std::string> groups(const std::smatch& match) {
  std::vector<std::string> out;
  for (const auto& group : match) out.push_back(group.str());
  return out;
}

}  // namespace

std::optional<std::vector<std::string>> regexSearch(const std::string& text, const std::string& pattern) {
  std::smatch match;
  if (!std::regex_search(text, match, compiled(pattern))) return std::nullopt;
  return groups(match);
}

std::optional<std::vector<std::string>> regexMatch(const std::string& text, const std::string& pattern) {
  std::smatch match;
  if (!std::regex_match(text, match, compiled(pattern))) return std::nullopt;
  return groups(match);
}

}  // namespace orvane_test
