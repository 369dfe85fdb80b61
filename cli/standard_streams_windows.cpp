#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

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

void RestoreConsole() {
  if (previousCodePage != 0) ::SetConsoleOutputCP(previousCodePage);
}

// Standard error's console, or nullptr where it is a file or a pipe.
HANDLE ErrorConsole() {
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return err != INVALID_HANDLE_VALUE && ::GetConsoleMode(err, &mode) != 0 ? err : nullptr;
}

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const auto length = static_cast<int>(utf8.size());
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
  return wide;
}

}  // namespace

void PrepareStandardStreams() {
  // The C runtime's text mode would write CR LF for every LF: the CSV (whose
  // lines already end in CR LF), the raw list and every message keep the bytes
  // they were made of.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);

  // The list on standard output is UTF-8 text (file names included).
  const UINT codePage = ::GetConsoleOutputCP();
  if (codePage != 0 && codePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8) != 0) {
    previousCodePage = codePage;
    std::atexit(RestoreConsole);
  }
}

bool StandardErrorIsTerminal() {
  return ErrorConsole() != nullptr;
}

void WriteStandardError(std::string_view text) {
  const HANDLE console = ErrorConsole();
  if (console == nullptr) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    return;
  }
  const std::wstring wide = Wide(text);
  for (std::size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 16384));
    if (::WriteConsoleW(console, wide.data() + done, piece, &written, nullptr) == 0 ||
        written == 0) {
      return;
    }
    done += written;
  }
}

std::size_t StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const HANDLE console = ErrorConsole();
  if (console == nullptr || ::GetConsoleScreenBufferInfo(console, &info) == 0) return 0;
  // A line wraps at the buffer's width.
  return info.dwSize.X > 0 ? static_cast<std::size_t>(info.dwSize.X) : 0;
}

void EraseStandardErrorLine(std::size_t columns) {
  std::string blank = "\r";
  blank.append(columns, ' ');
  blank += '\r';
  WriteStandardError(blank);
}

bool ConsoleOfItsOwn() {
  // A console that Windows opened for this process lists it alone; one shared
  // with the shell that started it lists the shell as well.
  std::array<DWORD, 2> processes{};
  return ::GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())) == 1;
}

}  // namespace korvan::cli
