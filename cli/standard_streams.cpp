#include "cli/standard_streams.hpp"

#include <unistd.h>

namespace korvan::cli {

void PrepareStandardStreams() {}

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace korvan::cli
