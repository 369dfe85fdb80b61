#include "held_run.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace korvan::testing {

namespace {

// The descriptors the hold uses in the child: far above those it opens itself.
constexpr int kHeldFd = 100;
constexpr int kGoFd = 101;

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

HeldRun::HeldRun(std::string call) : call_(std::move(call)) {
  if (::pipe2(held_, O_CLOEXEC) != 0 || ::pipe2(go_, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipe for the hold");
  }
}

HeldRun::~HeldRun() {
  for (int* fd : {&held_[0], &held_[1], &go_[0], &go_[1]}) Close(*fd);
}

void HeldRun::Arm(RunOptions& options) const {
  options.environment.push_back(std::string("LD_PRELOAD=") + KORVAN_HOLD_CALLS);
  options.environment.push_back("KORVAN_HOLD=" + call_);
  options.environment.push_back("KORVAN_HOLD_FDS=" + std::to_string(kHeldFd) + "," +
                                std::to_string(kGoFd));
  // A program built with AddressSanitizer takes a library preloaded before
  // its runtime only when told not to mind.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.environment.push_back(std::string("ASAN_OPTIONS=") +
                                (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
                                "verify_asan_link_order=0");
  options.descriptors.emplace_back(held_[1], kHeldFd);
  options.descriptors.emplace_back(go_[0], kGoFd);
}

bool HeldRun::WaitUntilHeld() {
  // The child has its own copies by now: the pipe ends once it has ended.
  Close(held_[1]);
  Close(go_[0]);
  ssize_t n = 0;
  while ((n = ::read(held_[0], &thread_, sizeof thread_)) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(sizeof thread_);
}

void HeldRun::Signal(pid_t child, int signal) const {
  ::syscall(SYS_tgkill, child, thread_, signal);
}

void HeldRun::Release() {
  // The end of the pipe lets it go on; no write, which a child gone would
  // answer with SIGPIPE.
  Close(go_[1]);
}

}  // namespace korvan::testing
