// korvan-convert plot: the preview chart of records drawn into a PNG, an SVG
// or a PDF without a display, with the window's chart settings: a
// logarithmic value axis, a threshold line, the times or events shown, and
// more records (of the same recording or others) laid over the first on one
// time axis. Built only with the Qt window, whose chart it draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/exit_status.hpp"

namespace korvan::cli {

struct PlotOptions {
  std::vector<std::string> files;
  // 1-based list lines, each of every file; none: the first.
  std::vector<std::string> records;
  std::string output;  // the picture; "-": standard output
  std::string format;  // png, svg or pdf; empty: by the output's ending
  int width = 1200;    // pixels
  int height = 600;
  bool log = false;
  std::string threshold;  // a number and a unit ("100V"), or a number in the first record's unit
  std::string from;       // a time ("10:02", "2025-03-15 10:02:03", "+1d 06:00")
  std::string to;
  std::string events;  // "A-B": the events from number A to number B
  bool quiet = false;
};

inline constexpr int kSmallestPlot = 200;
inline constexpr int kLargestPlot = 16000;

// argv0: the program's name, for the Qt application object.
ExitStatus RunPlot(const PlotOptions& options, char* argv0);

}  // namespace korvan::cli
