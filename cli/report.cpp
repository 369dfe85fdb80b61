#include "cli/report.hpp"

#include <cstdio>
#include <string>

#include "export/export_message.hpp"

namespace korvan::cli {

void Report(std::string_view subject, std::string_view message, const std::error_code& reason) {
  std::string line(kProgramName);
  line += ": ";
  line += subject;
  line += ": ";
  line += WithReason(message, reason);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void ReportUsage(std::string_view message) {
  std::string line(kProgramName);
  line += ": ";
  line += message;
  line += "\nRun with --help for more information.\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace korvan::cli
