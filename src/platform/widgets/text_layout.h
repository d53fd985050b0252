// Text layout stand-in (NSLayoutManager's line breaking): the lines a text
// is set in within a width. Text fields use it for their fitting size (the
// kit's font metrics) and pictures for what they draw (the drawing face's).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LineBreakMode { byWordWrapping, byCharWrapping, byClipping, byTruncatingHead, byTruncatingTail, byTruncatingMiddle };

// Word and character wrapping break lines at a width; the other modes keep each paragraph on one line.
inline bool wrapsLines(LineBreakMode mode) {
  return mode == LineBreakMode::byWordWrapping || mode == LineBreakMode::byCharWrapping;
}

// The width of a piece of text set in one line.
using TextMeasure = std::function<double(std::string_view)>;

// The lines of `text`: a line ends at each "\n"; with a wrapping mode a
// paragraph breaks further so that no line is wider than `width` by
// `measure`. Word wrapping breaks at spaces (the space that ends a line is
// not shown) and breaks a word wider than the width between its characters;
// character wrapping breaks between characters. Spaces at the end of a line
// hang past the width. A line holds at least one character, however narrow
// the width.
std::vector<std::string> layoutLines(std::string_view text, double width, LineBreakMode mode, const TextMeasure& measure);

}  // namespace platform
