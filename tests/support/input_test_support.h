// Shared by the input tests: an event tap served by the run loop of its own
// serial queue, as an application sets one up, recording what it sees.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "platform/core/run_loop.h"
#include "platform/input/event_tap.h"

namespace orvane_test {

struct SeenEvent {
  platform::EventType type;
  platform::Event event;
  double time;
};

class TappedQueue {
 public:
  using Decide = std::function<std::optional<platform::Event>(platform::EventType, const platform::Event&)>;

  // Creates the tap (nothing when the system refuses) and runs its loop on the queue.
  TappedQueue(platform::EventMask mask, Decide decide = {}, const char* label = "tap queue")
      : queue_(platform::makeSerialQueue(label)), decide_(std::move(decide)) {
    auto seen = seen_;
    auto decide2 = decide_;
    tap_ = platform::EventTap::create(platform::EventTapLocation::session, platform::EventTapPlacement::headInsert,
                                      platform::EventTapOptions::defaultTap, mask,
                                      [seen, decide2](platform::EventType type, const platform::Event& e) {
                                        seen->push_back({type, e, platform::secondsSinceReferenceDate()});
                                        if (decide2) return decide2(type, e);
                                        return std::optional<platform::Event>(e);
                                      });
    if (!tap_) return;
    auto source = tap_->createRunLoopSource();
    auto loopSlot = loop_;
    queue_.async([source, loopSlot] {
      *loopSlot = platform::RunLoop::current();
      (*loopSlot)->addSource(source);
      (*loopSlot)->run();
    });
  }

  const std::shared_ptr<platform::EventTap>& tap() const { return tap_; }
  std::shared_ptr<platform::RunLoop> loop() const { return *loop_; }
  const std::vector<SeenEvent>& seen() const { return *seen_; }
  void clear() { seen_->clear(); }
  platform::Queue queue() const { return queue_; }

 private:
  platform::Queue queue_;
  Decide decide_;
  std::shared_ptr<std::vector<SeenEvent>> seen_ = std::make_shared<std::vector<SeenEvent>>();
  std::shared_ptr<std::shared_ptr<platform::RunLoop>> loop_ = std::make_shared<std::shared_ptr<platform::RunLoop>>();
  std::shared_ptr<platform::EventTap> tap_;
};

}  // namespace orvane_test
