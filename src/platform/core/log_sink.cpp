#include "platform/core/log_sink.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/standard_output.h"
#include "platform/sim/log.h"

namespace platform {
namespace {

constexpr std::size_t kKept = 200000;

// The newest messages, kept so tests and the console can read them back.
// Messages are laid end to end in chunks of a fixed count, so that storing
// one copies its text and allocates nothing most of the time: a program with
// many displays logs tens of thousands of lines per reconfiguration.
class Messages {
 public:
  // How many messages have been dropped from the front, and how many are kept.
  std::size_t first() const { return first_; }
  std::size_t size() const { return next_ - first_; }

  void push(const std::string& message) {
    if (chunks_.empty() || chunks_.back().ends.size() == kPerChunk) {
      chunks_.emplace_back();
      chunks_.back().ends.reserve(kPerChunk);
      chunks_.back().text.reserve(kPerChunk * 64);
    }
    Chunk& chunk = chunks_.back();
    chunk.text += message;
    chunk.ends.push_back(chunk.text.size());
    ++next_;
    if (size() > kKept) dropFirst();
  }

  // Message `number` counted from the very first one logged; it must be kept.
  std::string at(std::size_t number) const {
    const Chunk& chunk = chunks_[number / kPerChunk - firstChunk_];
    const std::size_t i = number % kPerChunk;
    const std::size_t begin = i == 0 ? 0 : chunk.ends[i - 1];
    return chunk.text.substr(begin, chunk.ends[i] - begin);
  }

 private:
  static constexpr std::size_t kPerChunk = 1024;
  struct Chunk {
    std::string text;
    std::vector<std::size_t> ends;  // where each message ends in `text`
  };
  void dropFirst() {
    ++first_;
    if (first_ % kPerChunk == 0) {
      chunks_.pop_front();
      ++firstChunk_;
    }
  }
  std::deque<Chunk> chunks_;
  std::size_t firstChunk_ = 0;  // the number of the front chunk
  std::size_t first_ = 0;       // the number of the first message kept
  std::size_t next_ = 0;        // the number the next message gets
};

struct Sink {
  std::mutex mutex;
  Messages messages;
  bool toStderr = true;
  std::function<void(const std::string&)> echo;
  // The lines written to standard output, and who shows them as they come.
  std::vector<std::string> standardOutput;
  std::function<void(const std::string&)> standardOutputEcho;
};

Sink& sink() {
  static Sink s;
  return s;
}

}  // namespace

void logInfo(const std::string& message) {
  Sink& s = sink();
  std::function<void(const std::string&)> echo;
  {
    std::lock_guard lock(s.mutex);
    s.messages.push(message);
    if (s.toStderr) std::fprintf(stderr, "%s\n", message.c_str());
    if (s.echo) echo = s.echo;
  }
  if (echo) echo(message);
}

void writeStandardOutput(const std::string& line) {
  Sink& s = sink();
  std::function<void(const std::string&)> echo;
  {
    std::lock_guard lock(s.mutex);
    s.standardOutput.push_back(line);
    if (s.standardOutputEcho) echo = s.standardOutputEcho;
  }
  if (echo) echo(line);
}

namespace sim {

std::size_t logMark() {
  std::lock_guard lock(sink().mutex);
  return sink().messages.first() + sink().messages.size();
}

std::vector<std::string> logSince(std::size_t mark) {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> out;
  const std::size_t end = s.messages.first() + s.messages.size();
  const std::size_t start = std::max(mark, s.messages.first());
  if (start < end) out.reserve(end - start);
  for (std::size_t number = start; number < end; ++number) out.push_back(s.messages.at(number));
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

std::vector<std::string> standardOutput() {
  std::lock_guard lock(sink().mutex);
  return sink().standardOutput;
}

void clearStandardOutput() {
  std::lock_guard lock(sink().mutex);
  sink().standardOutput.clear();
}

void setStandardOutputEcho(std::function<void(const std::string&)> echo) {
  std::lock_guard lock(sink().mutex);
  sink().standardOutputEcho = std::move(echo);
}

}  // namespace sim
}  // namespace platform
