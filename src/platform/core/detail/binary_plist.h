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

#include "platform/core/detail/plist_io.h"

namespace platform::core_detail::plistio {

// Whether `bytes` start as a binary property list does.
bool isBinaryPlist(std::string_view bytes);

// The binary property list of `dict`: text as valid UTF-8 (a byte outside a
// well-formed sequence becomes U+FFFD), in ASCII form when it is plain ASCII
// and as UTF-16 otherwise; an integer above the signed 64-bit range in the
// 16-byte form; small values written once however often they occur. The
// entries of `kept` (read from a binary file) follow those of `dict` in the
// root, their objects as that file held them, each shared one written once.
std::string encodeBinaryPlist(const Dictionary& dict, const KeptEntries& kept = {});

// Whether the objects `a` at `ia` and `b` at `ib` are the same: the same
// bytes, and containers of the same kind holding the same objects in order.
bool sameRawObjects(const RawObjects& a, std::uint32_t ia, const RawObjects& b, std::uint32_t ib);

// Which bound a read of binary property-list `bytes` would apply to them:
// malformed (the layout does not hold together), objects (the file holds
// more objects than the bound, or its values expand to more), the bytes of
// text and data they expand to once every reference to a shared one is
// followed (not the file's own size), or depth; with the reader's words.
// Done when a read takes every value.
Result<void, BoundPassed> binaryLayoutWithin(const std::string& bytes, const ReadLimits& limits);

// Reads a binary property list whose root is a dictionary. A file whose
// layout does not hold together (offsets or lengths outside it, a list that
// contains itself) or that holds more objects than `limits` allow gives
// nothing but why. What the file holds beyond the bounds
// (a list or dictionary nested deeper than kMaxNestingDepth, a value that
// would take what is read past the objects or the bytes of text and data
// that `limits` allow, counting a shared value at every use) is left out on
// its own and noted in `leftOut`, as is an entry whose value or key the
// store cannot hold (a UID, a null, an integer beyond 64 bits, a key that is
// not text or repeats one before it); the rest is read. Integers are read
// from every width the format has, the 16-byte one included. Each entry of
// the root that holds what was left out is kept (Keep::unread) with its
// objects as the file holds them, and so does every entry of a key that
// repeats (the first, which the dictionary holds when it reads, noted as
// read in part), in the file's order; an object of one whose bytes run past
// the objects' part of the file makes the file malformed, as one that is
// read does.
Result<Reading> decodeBinaryPlist(const std::string& bytes, const ReadLimits& limits, Keep keep = Keep::none);

}  // namespace platform::core_detail::plistio
