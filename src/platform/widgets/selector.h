// Objective-C selector stand-in: an action is named by its selector text
// ("togglePreference:"). A control or menu item holds an optional selector:
// none means no action at all, "" is the empty selector, which nothing answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using Selector = std::string;
using Action = std::optional<Selector>;

// The empty selector, as NSSelectorFromString(@"") gives it.
inline Action emptySelector() { return Selector(); }

// An action as menu items hold it: a number naming the one shared copy of
// its selector text (kept for the run), so an item holds four bytes and
// setting a known selector copies no text. It reads like an Action and takes
// one, or the selector text itself.
class SharedAction {
 public:
  SharedAction() = default;
  SharedAction(std::nullopt_t) {}
  SharedAction(const Action& action);
  SharedAction(std::string_view selector);
  SharedAction(const char* selector) : SharedAction(std::string_view(selector)) {}
  SharedAction(const std::string& selector) : SharedAction(std::string_view(selector)) {}

  explicit operator bool() const { return number_ != 0; }
  bool has_value() const { return number_ != 0; }
  const Selector& operator*() const { return *get(); }
  const Selector* operator->() const { return get(); }
  const Selector& value() const;
  Selector value_or(std::string_view fallback) const { return number_ ? *get() : Selector(fallback); }
  void reset() { number_ = 0; }
  operator Action() const { return number_ ? Action(*get()) : std::nullopt; }

  friend bool operator==(SharedAction a, SharedAction b) { return a.number_ == b.number_; }
  friend bool operator==(SharedAction a, std::nullopt_t) { return a.number_ == 0; }
  friend bool operator==(SharedAction a, const Action& b) { return a.number_ ? b && *a.get() == *b : !b; }
  friend bool operator==(SharedAction a, std::string_view b) { return a.number_ && *a.get() == b; }
  friend bool operator==(SharedAction a, const char* b) { return a == std::string_view(b); }
  friend bool operator==(SharedAction a, const std::string& b) { return a == std::string_view(b); }

 private:
  const Selector* get() const;
  std::uint32_t number_ = 0;
};

}  // namespace platform
