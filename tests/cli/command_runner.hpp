// Runs the real korvan-convert binary with its standard streams caught.
#pragma once

#include <filesystem>
#include <string>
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
};

RunResult RunConvert(const std::vector<std::string>& args, const RunOptions& options);

}  // namespace korvan::testing
