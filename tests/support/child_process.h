// A process a test starts beside itself (another run holding a home, the
// program under test), ended and reaped whatever the test's assertions do: a
// failed ASSERT returns from the test, the guard goes out of scope and kills
// the child, so no child outlives its test holding a lock or the test
// program's output (which would keep CTest waiting). Should the test program
// itself end first (a crash, the watch for a hung test), the child is ended
// by the kernel.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <utility>

namespace orvane_test {

class ChildProcess {
 public:
  // Runs `body` in a process of its own, which ends when `body` returns; no
  // process when the fork fails (pid() is -1 then).
  explicit ChildProcess(const std::function<void()>& body) {
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ != 0) return;
    // Ended with the test program, even one that died before this line ran.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    body();
    ::_exit(0);
  }
  ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  ChildProcess& operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
      end();
      pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { end(); }

  pid_t pid() const { return pid_; }

  // Kills the child and reaps it (nothing when it was ended or waited for).
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait();
  }
  // Waits for the child to end by itself: its wait status (-1 when there is
  // no child to wait for).
  int wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t waited = -1;
    do {
      waited = ::waitpid(pid_, &status, 0);
    } while (waited < 0 && errno == EINTR);
    pid_ = -1;
    return waited < 0 ? -1 : status;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace orvane_test
