// An interrupt becomes a stop request that the scan and the export see at their
// next poll; a second one ends the process at once. On Linux the interrupts are
// SIGINT and SIGTERM (interrupt.cpp), on Windows Ctrl+C, Ctrl+Break and the
// closing of the console window (interrupt_windows.cpp).
#pragma once

namespace korvan::cli {

void CatchInterrupts();
bool InterruptRequested();

}  // namespace korvan::cli
