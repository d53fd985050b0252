// XML property lists, read and written through libplist: the reader looks
// over the text first, so that what the parser would cut, clamp or recurse
// on without end never reaches it, and the writer puts an entry kept from an
// XML file back as that file's own text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/detail/plist_io.h"

namespace platform::plistio {

// Reads an XML property list whose root is a dictionary. Before the parser
// sees the text, each list or dictionary nested deeper than
// kMaxNestingDepth, and each integer whose text is not a whole number
// (decimal, or hexadecimal after "0x") within 64 bits, signed or not, is
// cut out of it (with its key, in a dictionary), noted in `leftOut`, and
// every other integer is given to the parser in plain decimal. The parsed
// list is then read through the binary format, which leaves out on its own
// what is beyond the other bounds. Each entry of the root that holds what
// was left out goes to `kept` (when given) as the text of the file: its key
// and one value element. Such a file is written back as XML, so (`kept`
// given) one is not read whose entry does not read on its own, or whose
// values an XML file would not give back as they were read (a U+0000 the
// parser took, a date beyond the years XML writes).
std::optional<Dictionary> decodeXmlPlist(const std::string& bytes, const ReadLimits& limits, std::string& error,
                                         std::vector<LeftOut>* leftOut, KeptEntries* kept = nullptr);

// The XML property list of `dict` (see toXML), and after its entries the
// text of each XML entry of `kept`.
std::string encodeXmlPlist(const Dictionary& dict, const KeptEntries& kept = {});

}  // namespace platform::plistio
