// The key by which the status menu and the settings' device strip order
// devices by name: the text upper-cased and in composed form, so that a name
// typed with a combining accent sorts with the same name typed precomposed.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// `text` (UTF-8) upper-cased, then composed: "émile" and "e" + U+0301 + "mile"
// both give "ÉMILE". Case mapping and composition cover Basic Latin, Latin-1
// Supplement and Latin Extended-A; other scalars are kept as they are, and so
// is every byte that is not valid UTF-8. Keys compare by their bytes, which is
// the order of their Unicode scalars.
std::string menuSortKey(std::string_view text);

}  // namespace orvane
