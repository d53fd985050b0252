// A value held out of line and shared by every holder that copies it: one
// pointer wide, immutable once made, counted so that the last holder frees
// it. It reads like an optional value (empty, or a value behind * and ->), and
// takes a value or an optional one, so a field of this type stands where an
// optional would, at an eighth or less of the size and without a copy of the
// value per holder. Safe to copy from several threads.
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <optional>
#include <utility>

namespace platform {

template <class T>
class Shared {
 public:
  Shared() = default;
  Shared(std::nullopt_t) {}
  Shared(const T& value) : block_(new Block{{1}, value}) {}
  Shared(T&& value) : block_(new Block{{1}, std::move(value)}) {}
  // Anything a T is made from ("text" for a string).
  template <class U>
    requires(!std::same_as<std::remove_cvref_t<U>, Shared> && !std::same_as<std::remove_cvref_t<U>, T> &&
             !std::same_as<std::remove_cvref_t<U>, std::optional<T>> &&
             !std::same_as<std::remove_cvref_t<U>, std::nullopt_t> && std::constructible_from<T, U &&>)
  Shared(U&& value) : block_(new Block{{1}, T(std::forward<U>(value))}) {}
  Shared(const std::optional<T>& value) : block_(value ? new Block{{1}, *value} : nullptr) {}
  Shared(std::optional<T>&& value) : block_(value ? new Block{{1}, std::move(*value)} : nullptr) {}

  Shared(const Shared& other) : block_(other.block_) {
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  Shared(Shared&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  Shared& operator=(Shared other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~Shared() { release(); }

  explicit operator bool() const { return block_ != nullptr; }
  bool has_value() const { return block_ != nullptr; }
  const T& operator*() const { return block_->value; }
  const T* operator->() const { return &block_->value; }
  const T& value() const {
    if (!block_) throw std::bad_optional_access();
    return block_->value;
  }
  template <class U>
  T value_or(U&& fallback) const {
    return block_ ? block_->value : T(std::forward<U>(fallback));
  }
  void reset() { Shared().swap(*this); }
  void swap(Shared& other) noexcept { std::swap(block_, other.block_); }
  // A copy of the value, for holders that keep their own.
  operator std::optional<T>() const { return block_ ? std::optional<T>(block_->value) : std::nullopt; }

  friend bool operator==(const Shared& a, std::nullopt_t) { return !a.block_; }
  friend bool operator==(const Shared& a, const Shared& b) {
    if (!a.block_ || !b.block_) return a.block_ == b.block_;
    return a.block_ == b.block_ || a.block_->value == b.block_->value;
  }
  friend bool operator==(const Shared& a, const std::optional<T>& b) {
    return a.block_ ? b && a.block_->value == *b : !b;
  }
  template <class U>
    requires(!std::same_as<U, Shared> && !std::same_as<U, std::optional<T>> && !std::same_as<U, std::nullopt_t> &&
             std::equality_comparable_with<T, U>)
  friend bool operator==(const Shared& a, const U& b) {
    return a.block_ && a.block_->value == b;
  }

 private:
  struct Block {
    std::atomic<std::size_t> refs;
    T value;
  };
  void release() {
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    block_ = nullptr;
  }
  Block* block_ = nullptr;
};

}  // namespace platform
