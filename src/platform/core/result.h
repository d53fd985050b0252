// What a step that can fail gives back: its value, or the reason it failed.
// The reason is text in the words it is logged or printed with, unless the
// caller needs more (a kind of failure, or a kind and its text), which the
// second parameter names:
//
//   Result<Monitor> readMonitor(...);          // a monitor, or why not
//   Result<void> plug(...);                    // done, or why not
//   if (auto monitor = readMonitor(...)) use(*monitor); else logInfo(monitor.error());
//   return failure("no spare display named " + name);
//
// No exception is involved: reading the value of a failed result, or the
// reason of one that holds a value, is a programming fault that ends the
// process with a message.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// The reason of a failed result on its way back: `return failure(why);`.
template <class E>
struct Failure {
  E reason;
};

// A reason in words; a string literal is text too.
inline Failure<std::string> failure(std::string why) { return {std::move(why)}; }
// A reason of another kind: an enumeration, or a kind with its text.
template <class E>
  requires(!std::is_convertible_v<E, std::string>)
Failure<E> failure(E reason) {
  return {std::move(reason)};
}

// What Result's inline functions call and test. Every object that reads a
// result compiles them, so their names are as public as this header.
namespace result_support {

// End the process for a result read the wrong way; `why` is the failure's
// reason in words, when it has some.
[[noreturn]] void readValueOfFailure(const std::string* why);
[[noreturn]] void readReasonOfValue();

// Ends the process naming the reason of the failure whose value was read:
// text as it is, a kind with its text (`why`) by its text, an enumeration by
// its number.
template <class E>
[[noreturn]] void readValueOf(const E& reason) {
  if constexpr (std::is_same_v<E, std::string>) {
    readValueOfFailure(&reason);
  } else if constexpr (requires { requires std::is_same_v<std::remove_cvref_t<decltype(reason.why)>, std::string>; }) {
    readValueOfFailure(&reason.why);
  } else if constexpr (std::is_enum_v<E>) {
    const std::string kind = "reason " + std::to_string(static_cast<long long>(reason));
    readValueOfFailure(&kind);
  } else {
    readValueOfFailure(nullptr);
  }
}

// Text as a reason is given: a string, a view of one, or a literal.
template <class U>
struct IsText : std::bool_constant<std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view> ||
                                   std::is_same_v<U, const char*> || std::is_same_v<U, char*>> {};

template <class T>
struct IsFailure : std::false_type {};
template <class E>
struct IsFailure<Failure<E>> : std::true_type {};

}  // namespace result_support

template <class T, class E = std::string>
class [[nodiscard]] Result {
  static_assert(!std::is_reference_v<T> && !std::is_same_v<std::remove_cv_t<T>, bool>,
                "a Result holds an object; a yes-or-no answer that can fail is a Result<void> or an enumeration");
  // Whether text given back could be mistaken for the reason: when the reason
  // is text and the value is not, text becomes a value only when it is named
  // as one (`return Value(text);`), and a reason only through failure().
  template <class U>
  static constexpr bool kTextMistakable = std::is_same_v<E, std::string> &&
                                          !std::is_same_v<std::remove_cv_t<T>, std::string> &&
                                          result_support::IsText<std::decay_t<U>>::value;

 public:
  template <class U = T>
    requires(std::is_convertible_v<U &&, T> && !std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !result_support::IsFailure<std::remove_cvref_t<U>>::value && !kTextMistakable<U &&>)
  Result(U&& value) : held_(std::in_place_index<0>, std::forward<U>(value)) {}
  template <class G>
    requires std::constructible_from<E, G&&>
  Result(Failure<G> failed) : held_(std::in_place_index<1>, std::move(failed.reason)) {}

  explicit operator bool() const { return hasValue(); }
  bool hasValue() const { return held_.index() == 0; }

  T& value() & {
    if (!hasValue()) result_support::readValueOf(std::get<1>(held_));
    return std::get<0>(held_);
  }
  const T& value() const& {
    if (!hasValue()) result_support::readValueOf(std::get<1>(held_));
    return std::get<0>(held_);
  }
  T&& value() && { return std::move(value()); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(value()); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The value, or `fallback` when there is none.
  template <class U>
  T valueOr(U&& fallback) const& {
    return hasValue() ? std::get<0>(held_) : static_cast<T>(std::forward<U>(fallback));
  }
  template <class U>
  T valueOr(U&& fallback) && {
    return hasValue() ? std::move(std::get<0>(held_)) : static_cast<T>(std::forward<U>(fallback));
  }

  const E& error() const& {
    if (hasValue()) result_support::readReasonOfValue();
    return std::get<1>(held_);
  }
  E&& error() && {
    if (hasValue()) result_support::readReasonOfValue();
    return std::move(std::get<1>(held_));
  }

 private:
  std::variant<T, E> held_;
};

// Done, or the reason it was not: `return {};` is done.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class G>
    requires std::constructible_from<E, G&&>
  Result(Failure<G> failed) : reason_(std::move(failed.reason)), failed_(true) {}

  explicit operator bool() const { return hasValue(); }
  bool hasValue() const { return !failed_; }

  const E& error() const& {
    if (!failed_) result_support::readReasonOfValue();
    return reason_;
  }
  E&& error() && {
    if (!failed_) result_support::readReasonOfValue();
    return std::move(reason_);
  }

 private:
  E reason_{};
  bool failed_ = false;
};

// Runs `steps` (each a function giving a Result<void>) in order until one
// fails: done when each was, else the reason of the one that failed.
template <class... Step>
Result<void> inOrder(Step&&... steps) {
  Result<void> done;
  static_cast<void>(((done = std::forward<Step>(steps)(), done.hasValue()) && ...));
  return done;
}

}  // namespace platform
