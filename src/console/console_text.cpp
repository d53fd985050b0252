/*
 * Text helpers for the console. They quote and escape values so each stays on one line, join lists
 * and fold counting runs into ranges, print numbers with three decimals or trimmed, split a typed
 * line into words, parse numbers strictly, and measure how far apart two names are. The functions
 * share no state. runsText builds on countsOn and listedText, plainNumber on fixed3, and
 * quotedText and oneLine on appendControlEscape.
 */
#include "console/console_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace orvane::console {
namespace {

// A control character other than the ones with a short escape, as \u00XX: a
// NUL or an escape sequence in a value would otherwise vanish on a terminal or
// act on it.
bool appendControlEscape(std::string& out, char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte != 0x7F) return false;
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04X", byte);
  out += buf;
  return true;
}

}  // namespace

std::string quotedText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (!appendControlEscape(out, c)) out += c;
    }
  }
  return out + "\"";
}

std::string listedText(const std::vector<std::string>& texts, std::string_view last) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Every join but the last uses ", " and the last uses `last`, so a, b, c give "a, b" + last +
    // "c"; a single text gets no separator.
    if (i > 0) out += i + 1 == texts.size() ? std::string(last) : std::string(", ");
    out += texts[i];
  }
  return out;
}

namespace {

// Whether `b` counts on from `a`: the next letter ("a", "b"), or the same
// text before a number one higher ("F9", "F10"; "0", "1").
bool countsOn(const std::string& a, const std::string& b) {
  auto isLetter = [](const std::string& s) { return s.size() == 1 && std::isalpha(static_cast<unsigned char>(s[0])); };
  // Letters compare by character code: "a" then "b" counts on, "a" then "c" does not.
  if (isLetter(a) && isLetter(b)) return b[0] == a[0] + 1;
  constexpr std::size_t kLongestNumber = 9;
  // Where each one's trailing digits begin (0 when it is all digits).
  const std::size_t da = a.find_last_not_of("0123456789") + 1, db = b.find_last_not_of("0123456789") + 1;
  // Both need the same text before a digit tail of at most nine digits, so stoul cannot overflow;
  // "F9" and "F10" have da = db = 1 and share "F", and 10 = 9 + 1.
  if (da != db || da == a.size() || db == b.size() || a.size() - da > kLongestNumber ||
      b.size() - db > kLongestNumber || a.compare(0, da, b, 0, db) != 0)
    return false;
  return std::stoul(b.substr(db)) == std::stoul(a.substr(da)) + 1;
}

}  // namespace

std::string runsText(const std::vector<std::string>& texts) {
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < texts.size();) {
    std::size_t end = i + 1;
    while (end < texts.size() && countsOn(texts[end - 1], texts[end])) ++end;
    // Only runs of three or more fold: "F1", "F2", "F3", "F5" give "F1 to F3" and "F5"; a run of
    // two is taken one item at a time, so "a" and "b" stay apart.
    if (end - i >= 3) {
      parts.push_back(texts[i] + " to " + texts[end - 1]);
    } else {
      end = i + 1;
      parts.push_back(texts[i]);
    }
    i = end;
  }
  return listedText(parts);
}

std::string oneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Unlike quotedText, this leaves quotes and backslashes unescaped and keeps a tab raw.
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c != '\t' && appendControlEscape(out, c))
      continue;
    else
      out += c;
  }
  return out;
}

std::string fixed3(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", value);
  std::string s = buf;
  // A small negative rounds to "-0.000", so -0.0004 shows as "0.000".
  return s == "-0.000" ? "0.000" : s;
}

std::string plainNumber(double value) {
  std::string s = fixed3(value);
  if (s.find('.') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

platform::Result<std::vector<std::string>> splitCommand(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  auto blank = [&](std::size_t at) { return line[at] == ' ' || line[at] == '\t' || line[at] == '\r'; };
  while (i < line.size()) {
    while (i < line.size() && blank(i)) ++i;
    // A '#' that starts a word ends the line as a comment; a blank line gives no words.
    if (i == line.size() || line[i] == '#') break;
    // One word: bare characters and double-quoted stretches up to the next
    // blank outside quotes. Inside quotes a backslash keeps the next
    // character (\" and \\); an apostrophe is an ordinary character. A '#'
    // inside a word is part of it ("2560x1440"#2).
    std::string word;
    while (i < line.size() && !blank(i)) {
      if (line[i] != '"') {
        word += line[i++];
        continue;
      }
      const std::size_t opening = i++;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        // A backslash that is the line's last character is kept, and the quote then fails to
        // close.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        word += line[i++];
      }
      // Columns count from 1: in `a "b` the quote stands at column 3.
      if (!closed) return platform::failure("the quote at column " + std::to_string(opening + 1) + " is not closed");
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::optional<double> parseSeconds(std::string_view text) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads "inf" and "nan", which isfinite then refuses; any trailing character, as in
  // "1.5s", fails the end check.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

std::optional<double> parseNumber(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  // A leading '-' is allowed here, unlike in parseSeconds: "-2" gives -2.
  return value;
}

std::optional<unsigned long long> parseUnsigned(std::string_view text, unsigned long long max) {
  if (text.empty()) return std::nullopt;
  unsigned long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only digits are read; a value past the type's range or above max is refused.
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

std::string hexCode(unsigned code) {
  char buf[8];
  // Only the low byte is printed: 0x1AB gives "0xAB".
  std::snprintf(buf, sizeof buf, "0x%02X", code & 0xFFu);
  return buf;
}

std::optional<unsigned> parseHexCode(std::string_view text) {
  // Only "0x" or "0X" followed by one or two hex digits passes: "0x7" gives 7 and "0xff" gives
  // 255, while "0x" alone and "0x100" are refused.
  if (text.size() < 3 || text.size() > 4 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  unsigned value = 0;
  auto digits = text.substr(2);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (ec != std::errc() || end != digits.data() + digits.size() || value > 0xFF) return std::nullopt;
  return value;
}

std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // One rolling row of the edit table: `diagonal` keeps the previous row's value at j - 1;
    // "brightnes" and "brightness" are 1 apart.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// One slip is allowed per three typed characters, and never fewer than one: "vol" allows 1,
// "volume" allows 2.
std::size_t slipOf(std::string_view typed) { return std::max<std::size_t>(1, typed.size() / 3); }

}  // namespace orvane::console
