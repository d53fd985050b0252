// Foundation stand-in: Base64 decoding as Data(base64Encoded:) does it with no
// options: only the 64 letters, '=' padding to a multiple of four characters,
// no white space or line breaks.
#pragma once

#include <optional>
#include <string_view>

#include "platform/core/value.h"

namespace platform {

// The decoded bytes; empty for text that is not strict Base64.
std::optional<Data> decodeBase64(std::string_view text);
// The Base64 text of the bytes, padded, on one line.
std::string encodeBase64(const Data& bytes);

}  // namespace platform
