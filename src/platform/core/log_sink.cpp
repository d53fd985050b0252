#include "platform/core/log_sink.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/sim/log.h"

namespace platform {
namespace {

// Keeps the newest messages so tests and the console can read them back;
// `first` counts the ones dropped from the front.
struct Sink {
  std::mutex mutex;
  std::deque<std::string> messages;
  std::size_t first = 0;
  bool toStderr = true;
  std::function<void(const std::string&)> echo;
};

Sink& sink() {
  static Sink s;
  return s;
}

constexpr std::size_t kKept = 200000;

}  // namespace

void logInfo(const std::string& message) {
  Sink& s = sink();
  std::function<void(const std::string&)> echo;
  {
    std::lock_guard lock(s.mutex);
    s.messages.push_back(message);
    if (s.messages.size() > kKept) {
      s.messages.pop_front();
      ++s.first;
    }
    if (s.toStderr) std::fprintf(stderr, "%s\n", message.c_str());
    echo = s.echo;
  }
  if (echo) echo(message);
}

namespace sim {

std::size_t logMark() {
  std::lock_guard lock(sink().mutex);
  return sink().first + sink().messages.size();
}

std::vector<std::string> logSince(std::size_t mark) {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> out;
  std::size_t start = mark < s.first ? 0 : mark - s.first;
  for (std::size_t i = start; i < s.messages.size(); ++i) out.push_back(s.messages[i]);
  return out;
}

void setLogToStderr(bool on) {
  std::lock_guard lock(sink().mutex);
  sink().toStderr = on;
}

void setLogEcho(std::function<void(const std::string&)> echo) {
  std::lock_guard lock(sink().mutex);
  sink().echo = std::move(echo);
}

}  // namespace sim
}  // namespace platform
