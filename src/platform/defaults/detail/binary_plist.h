// The binary property-list format ("bplist00"), read and written by the
// platform itself: text is kept whole in keys and values alike (U+0000
// included, which a C-string library cuts), a number or a date as the file
// holds it, and an entry the store cannot hold is left out on its own,
// named, while the rest of the file is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/defaults/detail/plist_io.h"

namespace platform::plistio {

// Whether `bytes` start as a binary property list does.
bool isBinaryPlist(std::string_view bytes);

// The binary property list of `dict`: text as valid UTF-8 (a byte outside a
// well-formed sequence becomes U+FFFD), in ASCII form when it is plain ASCII
// and as UTF-16 otherwise; small values written once however often they occur.
std::string encodeBinaryPlist(const Dictionary& dict);

// Which bound a read of binary property-list `bytes` would refuse them for
// (the layout's: malformed, objects, depth, or the bytes of text and data
// once every reference to a shared one is followed; not the file's own
// size), with the reader's words in `error`; none when the layout holds
// together within them.
Bound binaryLayoutBound(const std::string& bytes, const ReadLimits& limits, std::string& error);

// Reads a binary property list whose root is a dictionary. A file whose
// layout does not hold together (offsets or lengths outside it, a list that
// contains itself), or that passes `limits` or the nesting depth, gives
// nothing, with `error` saying why. An entry whose
// value or key the store cannot hold (a UID, a null, a key that is not text
// or repeats one before it) is left out and noted in `leftOut`.
std::optional<Dictionary> decodeBinaryPlist(const std::string& bytes, const ReadLimits& limits, std::string& error,
                                            std::vector<LeftOut>* leftOut);

}  // namespace platform::plistio
