// korvan-convert plot: the preview chart of one record drawn into a PNG, without
// a display. Built only with the Qt window, whose chart it draws.
#pragma once

#include <cstdint>
#include <string>

#include "cli/exit_status.hpp"

namespace korvan::cli {

struct PlotOptions {
  std::string file;
  std::int64_t record = 1;  // 1-based list line
  std::string output;       // the PNG; "-": standard output
  int width = 1200;         // pixels
  int height = 600;
  bool quiet = false;
};

inline constexpr int kSmallestPlot = 200;
inline constexpr int kLargestPlot = 16000;

// argv0: the program's name, for the Qt application object.
ExitStatus RunPlot(const PlotOptions& options, char* argv0);

}  // namespace korvan::cli
