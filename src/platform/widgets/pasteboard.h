// AppKit pasteboard stand-in (NSPasteboard): the general pasteboard holding
// strings by type, with its change count.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr const char* kPasteboardTypeString = "public.utf8-plain-text";

class Pasteboard {
 public:
  // The general pasteboard (emptied on a fresh machine).
  static Pasteboard& general();

  // Empties the pasteboard; answers the new change count.
  int clearContents();
  // Text is held as valid UTF-8 (a byte outside a well-formed sequence
  // becomes U+FFFD), whole: a U+0000 in it is kept with what follows.
  bool setString(const std::string& text, const std::string& type = kPasteboardTypeString);
  std::optional<std::string> stringForType(const std::string& type = kPasteboardTypeString) const;
  std::vector<std::string> types() const;
  int changeCount() const { return changes_; }

 private:
  std::map<std::string, std::string> contents_;
  int changes_ = 0;
};

}  // namespace platform
