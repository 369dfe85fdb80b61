// Runs the real korvan-convert binary with its standard streams caught.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvan::testing {

struct RunResult {
  int status = -1;  // the exit status; minus the signal number when killed
  std::string out;
  std::string err;
};

struct RunOptions {
  std::filesystem::path cwd;           // the child's current folder
  std::filesystem::path scratch;       // where the streams are caught
  bool stderrTerminal = false;         // standard error on a pseudo-terminal
  std::filesystem::path stdoutTarget;  // instead of a capture file (e.g. /dev/full)
  bool stdoutAppends = false;          // stdoutTarget opened to append (`>>`), not emptied
  std::filesystem::path tmpdir;        // the child's TMPDIR, where set
  bool stdoutReaderGone = false;       // standard output a pipe whose reader has gone
  // When set, standard output is a pipe: this runs while the child does, with
  // the pipe's read end and the child's id, and gives back what it read; the
  // rest is read after it, unless it closed the read end (a reader gone).
  std::function<std::string(int out, pid_t child)> whileRunning;
  // NAME=value set in the child's environment, in place of the test's own.
  std::vector<std::string> environment;
  // Descriptors the child is given: each (the test's, the number it has in the child).
  std::vector<std::pair<int, int>> descriptors;
};

RunResult RunConvert(const std::vector<std::string>& args, const RunOptions& options);

// A whileRunning that reads the first `bytes` of standard output, then sends
// the child SIGINT, as Ctrl+C once the output is flowing: the child is held up
// by the pipe until it is read, so the signal comes long before its end.
std::string InterruptAfter(int out, pid_t child, std::size_t bytes = 65536);

}  // namespace korvan::testing
