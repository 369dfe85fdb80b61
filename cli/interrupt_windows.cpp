#include <atomic>

#include "cli/interrupt.hpp"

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

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The first press asks for a stop; at the second the handler declines,
      // and the system's own handler ends the process at once.
      return interrupted.exchange(true) ? FALSE : TRUE;
    case CTRL_CLOSE_EVENT:
      // The system ends the process as soon as this handler returns (or a few
      // seconds after the window closed): let the main thread finish its line
      // and exit first.
      interrupted = true;
      ::Sleep(INFINITE);
      return TRUE;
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
