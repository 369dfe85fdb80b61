#include <atomic>

#include "cli/exit_status.hpp"
#include "cli/interrupt.hpp"
#include "files/file_io.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace korvan::cli {

namespace {

// The console runs its control handlers on a thread of their own, so the flag
// is an atomic that the scan and the export read on the main thread.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// A closed console gives the program about five seconds before Windows ends
// it: the main thread has most of them to finish its stop.
constexpr DWORD kCloseGrace = 3500;

// Ends the program at once, its scratch files removed: nothing is left but
// the outputs already in place.
[[noreturn]] void EndAtOnce() {
  RemoveScratchAtOnce();
  ::ExitProcess(static_cast<UINT>(Code(ExitStatus::Interrupted)));
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The first press asks for a stop; the second ends the program at once.
      if (interrupted.exchange(true)) EndAtOnce();
      return TRUE;
    case CTRL_CLOSE_EVENT:
      // The system ends the process as soon as this handler returns (or a few
      // seconds after the window closed): the main thread finishes its stop
      // and exits first, or the program ends here before Windows ends it.
      interrupted = true;
      ::Sleep(kCloseGrace);
      EndAtOnce();
    default:
      return FALSE;
  }
}

}  // namespace

void CatchInterrupts() {
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool InterruptRequested() {
  return interrupted.load();
}

}  // namespace korvan::cli
