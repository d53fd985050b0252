// The main of every test program: the test framework's own, with a watch for
// a hung test. CTest runs a test program as one process, which on a loaded
// machine may rightly take a quarter of an hour; a test that hangs is caught
// by the watch within a few minutes instead, and named.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The longest a test, or the time between two tests, may take in real time.
// The slowest test runs for about two and a half minutes on a machine loaded
// several times over (the console's, starting the program again and again).
constexpr std::chrono::minutes kLongestTest{5};

// Ends the process when the program has not moved on (a test started or
// ended) for kLongestTest, naming the test it was in.
class HangWatch : public ::testing::EmptyTestEventListener {
 public:
  HangWatch() : thread_([this] { watch(); }) {}
  ~HangWatch() override {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;

  void OnTestStart(const ::testing::TestInfo& test) override {
    movedOn(std::string("in ") + test.test_suite_name() + "." + test.name());
  }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    movedOn(std::string("after ") + test.test_suite_name() + "." + test.name());
  }

 private:
  void movedOn(std::string where) {
    std::lock_guard lock(mutex_);
    where_ = std::move(where);
    since_ = std::chrono::steady_clock::now();
  }

  void watch() {
    std::unique_lock lock(mutex_);
    while (!stopped_) {
      const auto due = since_ + kLongestTest;
      if (std::chrono::steady_clock::now() >= due) {
        std::fprintf(stderr, "\nThe test program has not moved on for %d minutes %s: taken as hung, ended.\n",
                     static_cast<int>(kLongestTest.count()), where_.c_str());
        std::fflush(stderr);
        std::abort();
      }
      changed_.wait_until(lock, due);
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
  std::string where_ = "before its first test";
  std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
  std::thread thread_;  // last: starts once the rest is set
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  HangWatch watch;
  auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
  listeners.Append(&watch);
  const int status = RUN_ALL_TESTS();
  listeners.Release(&watch);
  return status;
}
