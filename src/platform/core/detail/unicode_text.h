// Internal to the platform: the text codec (platform/core/unicode_text.h)
// under the names the platform's own files call it by (detail::validUtf8).
#pragma once

#include "platform/core/unicode_text.h"

namespace platform::detail {

using platform::appendUtf8;
using platform::decodeUtf8At;
using platform::holdsNul;
using platform::makeValidUtf8;
using platform::validUtf8;

}  // namespace platform::detail
