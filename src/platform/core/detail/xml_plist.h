// XML property lists, read and written through libplist: the reader looks
// over the text first, so that what the parser would cut, clamp or recurse
// on without end never reaches it, and the writer puts an entry kept from an
// XML file back as that file's own text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/detail/plist_io.h"

namespace platform::core_detail::plistio {

// Reads an XML property list whose root is a dictionary. Before the parser
// sees the text, each list or dictionary nested deeper than
// kMaxNestingDepth, each value that is not well formed (an integer beyond 64
// bits or not a whole number, a real that is not a number, a date that is no
// time of the calendar, data that is not base64, text holding U+0000: see
// xml_plist.cpp) and each entry whose key repeats one of its dictionary is
// cut out of it (with its key, in a dictionary) and left out, named;
// every other value is given to the parser in a plain form it reads
// exactly. The parsed list is then read through the binary format, which
// leaves out on its own what is beyond the other bounds. Each entry of the
// root that holds what was left out, and each of a key that repeats, is kept
// (Keep::unread) as the text of the file: its key and one value element
// (the first of a key that repeats is read, and noted as read in part).
// Such a file is written back as XML, so (Keep::unread) one is not
// read whose entry does not read on its own; a value read whole that XML
// would not write back as it was read (a date before the year 1000) is kept
// as its text as well (KeptEntry::readWhole). A file whose markup the parser
// could read as other entries than the scan judged (see XmlTag in
// xml_plist.cpp), or whose dictionary holds a value without a key or a key
// after a key, is no property list.
Result<Reading> decodeXmlPlist(const std::string& bytes, const ReadLimits& limits, Keep keep = Keep::none);

// The XML property list of `dict` (see toXML), and after its entries the
// text of each XML entry of `kept`.
std::string encodeXmlPlist(const Dictionary& dict, const KeptEntries& kept = {});

}  // namespace platform::core_detail::plistio
