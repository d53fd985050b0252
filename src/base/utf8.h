// UTF-8 encoding of Unicode scalars, for the places that take text apart
// scalar by scalar and put it back together.
#pragma once

#include <string>

namespace orvane {

// Appends `c` to `out` as UTF-8 (one to four bytes).
void appendUtf8(std::string& out, char32_t c);

}  // namespace orvane
