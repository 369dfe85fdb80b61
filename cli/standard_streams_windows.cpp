#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "cli/standard_streams.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace korvan::cli {

namespace {

// What the console had before, given back at exit: the console outlives the
// process and belongs to the shell that started it.
UINT previousCodePage = 0;
HANDLE errorConsole = nullptr;
DWORD previousErrorMode = 0;

void RestoreConsole() {
  if (previousCodePage != 0) ::SetConsoleOutputCP(previousCodePage);
  if (errorConsole != nullptr) ::SetConsoleMode(errorConsole, previousErrorMode);
}

}  // namespace

void PrepareStandardStreams() {
  // The C runtime's text mode would write CR LF for every LF: the CSV (whose
  // lines already end in CR LF), the raw list and every message keep the bytes
  // they were made of.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);

  bool changed = false;
  // The list and the messages are UTF-8 text (file names included).
  const UINT codePage = ::GetConsoleOutputCP();
  if (codePage != 0 && codePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8) != 0) {
    previousCodePage = codePage;
    changed = true;
  }
  // The progress bar wipes itself with an escape sequence.
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (::GetConsoleMode(err, &mode) != 0 && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
      ::SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
    errorConsole = err;
    previousErrorMode = mode;
    changed = true;
  }
  if (changed) std::atexit(RestoreConsole);
}

bool StandardErrorIsTerminal() {
  // A console that does not take escape sequences (before Windows 10) gets no bar.
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0 &&
         (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace korvan::cli
