#include "platform/widgets/text_layout.h"

#include "platform/core/unicode_text.h"

namespace platform {
namespace {

// How wide a line sets: spaces at its end hang past the edge, as a Mac's
// layout lets them, and never push a line over the width.
double lineWidth(std::string_view line, const TextMeasure& measure) {
  const std::size_t end = line.find_last_not_of(' ');
  return end == std::string_view::npos ? 0 : measure(line.substr(0, end + 1));
}

// Breaks `piece` between code points into lines no wider than `width`
// (each at least one code point; a byte that starts no well-formed UTF-8
// sequence counts as one, as the codec reads it); the last, still open line
// stays in `line`.
void breakBetweenCharacters(std::string_view piece, double width, const TextMeasure& measure,
                            std::vector<std::string>& lines, std::string& line) {
  for (std::size_t i = 0; i < piece.size();) {
    const std::size_t n = decodeUtf8At(piece, i).second;
    std::string longer = line;
    longer.append(piece.substr(i, n));
    if (!line.empty() && lineWidth(longer, measure) > width) {
      lines.push_back(std::move(line));
      line.assign(piece.substr(i, n));
    } else {
      line = std::move(longer);
    }
    i += n;
  }
}

void wrapParagraph(std::string_view paragraph, double width, LineBreakMode mode, const TextMeasure& measure,
                   std::vector<std::string>& lines) {
  std::string line;
  if (mode == LineBreakMode::byCharWrapping) {
    breakBetweenCharacters(paragraph, width, measure, lines, line);
    lines.push_back(std::move(line));
    return;
  }
  bool first = true;
  for (std::size_t start = 0; start <= paragraph.size();) {
    std::size_t end = paragraph.find(' ', start);
    if (end == std::string_view::npos) end = paragraph.size();
    const std::string_view word = paragraph.substr(start, end - start);
    std::string joined = first ? std::string(word) : line + " " + std::string(word);
    if (first || lineWidth(joined, measure) <= width) {
      line = std::move(joined);
    } else {
      lines.push_back(std::move(line));
      line.assign(word);
    }
    first = false;
    // A word wider than a whole line is broken between its characters.
    if (line == word && lineWidth(line, measure) > width) {
      std::string rest;
      breakBetweenCharacters(word, width, measure, lines, rest);
      line = std::move(rest);
    }
    start = end + 1;
  }
  lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> layoutLines(std::string_view text, double width, LineBreakMode mode, const TextMeasure& measure) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view paragraph = text.substr(start, end - start);
    if (wrapsLines(mode))
      wrapParagraph(paragraph, width, mode, measure, lines);
    else
      lines.emplace_back(paragraph);
    start = end + 1;
  }
  return lines;
}

}  // namespace platform
