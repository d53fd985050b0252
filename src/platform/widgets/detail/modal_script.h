// The scripted answers of a modal panel (alerts, save and open panels): the
// answers tests and the console queue ahead, the responder asked when none is
// queued, and the record of every panel shown. Cleared by the machine reset.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/detail/reset_hooks.h"

namespace platform::widgets_detail {

template <class Answer, class Record>
class ModalScript {
 public:
  using Responder = std::function<Answer(const Record&)>;

  explicit ModalScript(const char* resetName) {
    core_detail::registerResetHook(resetName, [this] {
      std::lock_guard lock(mutex_);
      answers_.clear();
      responder_ = nullptr;
      shown_.clear();
    });
  }

  void queue(Answer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
  }
  std::size_t queued() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
  }
  void setResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
  }

  // The next queued answer (taken off the queue), if any, and the responder
  // to ask when there is none. The responder is called outside the lock.
  std::pair<std::optional<Answer>, Responder> next() {
    std::lock_guard lock(mutex_);
    std::optional<Answer> answer;
    if (!answers_.empty()) {
      answer = std::move(answers_.front());
      answers_.pop_front();
    }
    return {std::move(answer), responder_};
  }

  void record(Record r) {
    std::lock_guard lock(mutex_);
    shown_.push_back(std::move(r));
  }
  std::vector<Record> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<Answer> answers_;
  Responder responder_;
  std::vector<Record> shown_;
};

}  // namespace platform::widgets_detail
