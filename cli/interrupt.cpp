#include "cli/interrupt.hpp"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <string_view>

#include "cli/exit_status.hpp"
#include "files/file_io.hpp"

namespace korvan::cli {

namespace {

// Set in the handler, read by the threads that poll and write: a lock-free
// atomic, which a signal handler may use.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr std::string_view kStoppedAtOnce =
    "korvan-convert: stopped at once; what was being written is not kept\n";

extern "C" void OnInterrupt(int) {
  if (!interrupted.exchange(true)) return;
  // A second signal ends the program at once, and takes its scratch files
  // along: nothing is left but the outputs already in place.
  RemoveScratchAtOnce();
  [[maybe_unused]] const auto written =
      ::write(STDERR_FILENO, kStoppedAtOnce.data(), kStoppedAtOnce.size());
  ::_exit(Code(ExitStatus::Interrupted));
}

}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  // Without SA_RESTART: a write that waits for a pipe's reader returns, and
  // the file layer asks whether to stop (SetStopCheck).
  action.sa_flags = 0;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A reader gone from a pipe is a failed write (EPIPE), not the end of the program.
  std::signal(SIGPIPE, SIG_IGN);
  SetStopCheck(InterruptRequested);
}

bool InterruptRequested() {
  return interrupted.load();
}

}  // namespace korvan::cli
