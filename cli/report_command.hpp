// korvan-convert report: the audit report of recordings as a PDF, without a
// display. Built only with the Qt window, whose chart it draws.
#pragma once

#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/exit_status.hpp"

namespace korvan::cli {

struct ReportOptions : RecordingArguments {
  std::vector<std::string> thresholds;  // as typed: "100V"
  std::string shifts;                   // as typed; empty: 06:00,14:00,22:00
  std::string percentiles;              // as typed; empty: 50,90,99
  std::string output;                   // the PDF; "-": standard output
  std::string paper;                    // "a4", "letter"; empty: by the locale
  bool quiet = false;
};

// argv0: the program's name, for the Qt application object; program: its name
// and version, which the report says it was made by.
ExitStatus RunReport(const ReportOptions& options, char* argv0, const std::string& program);

}  // namespace korvan::cli
