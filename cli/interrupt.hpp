// An interrupt becomes a stop request that every stage of a command sees at its
// next poll; a second one ends the process at once, removing its scratch files
// first. On Linux the interrupts are SIGINT, SIGTERM and SIGHUP (interrupt.cpp;
// SIGPIPE is ignored, so that a reader gone is a failed write), on Windows
// Ctrl+C, Ctrl+Break and the closing of the console window
// (interrupt_windows.cpp).
#pragma once

namespace korvan::cli {

void CatchInterrupts();
bool InterruptRequested();

}  // namespace korvan::cli
