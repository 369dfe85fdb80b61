#include "cli/standard_streams.hpp"

#include <unistd.h>

#include <cstdio>

namespace korvan::cli {

void PrepareStandardStreams() {}

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void WriteStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::size_t StandardErrorColumns() {
  return 0;
}

void EraseStandardErrorLine(std::size_t) {
  // Carriage return, then erase to the end of the line.
  WriteStandardError("\r\033[K");
}

bool ConsoleOfItsOwn() {
  return false;
}

}  // namespace korvan::cli
