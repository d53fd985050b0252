// A table that keeps one object per distinct value and names it by a 32-bit
// number (1 and up; 0 is left for "none"). Objects are never moved or freed,
// so a number stays good for the whole run, and reading one takes no lock:
// the numbers live in fixed chunks reached through a directory whose entries
// are published once. Adding takes a lock. The number of distinct values a
// program makes (images, selectors) is small; a table that is full says so
// once and gives 0.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/core/log_sink.h"

namespace platform::widgets_detail {

template <class T, class Hash>
class InternTable {
 public:
  explicit InternTable(const char* what) : what_(what) {}

  // The number of the value's one object, made on first sight; 0 when full.
  std::uint32_t intern(const T& value) {
    const std::size_t hash = Hash{}(value);
    std::lock_guard lock(mutex_);
    auto [first, last] = byHash_.equal_range(hash);
    for (auto it = first; it != last; ++it)
      if (*at(it->second) == value) return it->second;
    const std::uint32_t number = count_ + 1;
    const std::size_t chunk = number / kChunkSize;
    if (chunk >= kChunks) {
      if (!full_) logInfo(std::string("Interned ") + what_ + ": the table is full");
      full_ = true;
      return 0;
    }
    if (!chunks_[chunk].load(std::memory_order_relaxed))
      chunks_[chunk].store(new Chunk(), std::memory_order_release);
    (*chunks_[chunk].load(std::memory_order_relaxed))[number % kChunkSize] = new T(value);
    count_ = number;
    byHash_.emplace(hash, number);
    return number;
  }

  // The object of a number `intern` gave (not 0).
  const T* at(std::uint32_t number) const {
    return (*chunks_[number / kChunkSize].load(std::memory_order_acquire))[number % kChunkSize];
  }

 private:
  static constexpr std::size_t kChunkSize = 1024;
  static constexpr std::size_t kChunks = 1024;
  using Chunk = std::array<const T*, kChunkSize>;
  const char* what_;
  std::mutex mutex_;
  std::unordered_multimap<std::size_t, std::uint32_t> byHash_;
  std::array<std::atomic<Chunk*>, kChunks> chunks_{};
  std::uint32_t count_ = 0;
  bool full_ = false;
};

}  // namespace platform::widgets_detail
