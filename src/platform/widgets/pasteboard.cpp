/*
 * Holds strings in a map keyed by type and counts clears; general() is one process-wide pasteboard
 * that a reset hook overwrites with a fresh, empty one.
 */
#include "platform/widgets/pasteboard.h"

#include "platform/core/detail/reset_hooks.h"
#include "platform/core/unicode_text.h"

namespace platform {

Pasteboard& Pasteboard::general() {
  static Pasteboard* board = [] {
    auto* b = new Pasteboard();
    // Assigning a default Pasteboard sets both the contents and the change count back to empty and
    // zero.
    core_detail::registerResetHook("widgets.pasteboard", [b] { *b = Pasteboard(); });
    return b;
  }();
  return *board;
}

int Pasteboard::clearContents() {
  contents_.clear();
  // Only clearing advances the count; setString leaves it unchanged.
  return ++changes_;
}

bool Pasteboard::setString(const std::string& text, const std::string& type) {
  // A second string of the same type replaces the first.
  contents_[type] = validUtf8(text);
  return true;
}

std::optional<std::string> Pasteboard::stringForType(const std::string& type) const {
  auto it = contents_.find(type);
  if (it == contents_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Pasteboard::types() const {
  std::vector<std::string> out;
  // Types come out in the map's key order, sorted as strings.
  for (auto& [t, v] : contents_) out.push_back(t);
  return out;
}

}  // namespace platform
