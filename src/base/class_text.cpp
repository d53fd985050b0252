/*
 * Builds the legacy class text that settings keys carry. It qualifies a class name with the module
 * name, then swaps the bundle name for the legacy name with a left-to-right replace that never
 * overlaps matches.
 */
#include "base/class_text.h"

#include "base/system_queries.h"

namespace orvane {

std::string replacingOccurrences(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` would match at every position without moving `start` forward.
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t start = 0;
  for (auto found = text.find(from); found != std::string_view::npos; found = text.find(from, start)) {
    out.append(text.substr(start, found - start));
    out.append(to);
    // Searching resumes after the replaced match, so replaced text is never scanned again:
    // replacing "aa" with "b" in "aaa" gives "ba".
    start = found + from.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string classText(std::string_view className) {
  std::string qualified = std::string(kModuleName) + "." + std::string(className);
  return replacingOccurrences(qualified, infoPlistString("CFBundleName"), infoPlistString("AppLegacyName"));
}

}  // namespace orvane
