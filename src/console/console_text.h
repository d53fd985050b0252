// How the console writes values: one fact a line, stable enough for scripts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace orvane::console {

// `text` in double quotes, with backslash, quote, newline, carriage return and
// tab escaped ("a \"b\"\nc" for a "b" on two lines), and every other control
// character as \u00XX (a NUL as \u0000), so a value never breaks the line it
// is on and shows whole on a terminal.
std::string quotedText(std::string_view text);
// `text` with newlines written as \n (log lines stay one line each) and every
// other control character but a tab as \u00XX (a NUL as \u0000).
std::string oneLine(std::string_view text);
// A number with three decimals ("0.750").
std::string fixed3(double value);
// A number in its shortest plain form up to three decimals ("60", "59.94", "-1920").
std::string plainNumber(double value);
// A VCP code as the console writes and reads it ("0x10").
std::string hexCode(unsigned code);
// Texts joined by ", " ("a, b, c"), or with `last` before the last one ("a, b and c").
std::string listedText(const std::vector<std::string>& texts, std::string_view last = ", ");
// Texts joined by ", ", each run of three or more that count up by one
// (F1, F2, ... F20; a, b, ... z) written by its ends: "F1 to F20, a to z, Up".
std::string runsText(const std::vector<std::string>& texts);

// How many letters must be added, removed or changed to make `a` into `b`.
std::size_t editDistance(std::string_view a, std::string_view b);
// How many letters a word typed as `typed` may be off and still be a slip of
// the one meant: one for a short word, one for every three letters of a longer one.
std::size_t slipOf(std::string_view typed);

// The words of a command line, split at blanks; everything from a word that
// starts with '#' (outside quotes) on is a comment. Double quotes keep blanks (and '#') in a word, as a
// shell's do; a quote left open gives no words but why.
platform::Result<std::vector<std::string>> splitCommand(std::string_view line);

// Strict readers of command arguments; empty for anything malformed.
std::optional<double> parseSeconds(std::string_view text);              // finite, not negative
std::optional<double> parseNumber(std::string_view text);               // finite, any sign
std::optional<unsigned long long> parseUnsigned(std::string_view text, unsigned long long max);  // decimal
std::optional<unsigned> parseHexCode(std::string_view text);            // "0x10" .. "0xFF", one byte

}  // namespace orvane::console
