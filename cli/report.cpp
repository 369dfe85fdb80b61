#include "cli/report.hpp"

#include <string>

#include "cli/standard_streams.hpp"
#include "export/export_message.hpp"

namespace korvan::cli {

void Report(std::string_view subject, std::string_view message, const std::error_code& reason) {
  std::string line(kProgramName);
  line += ": ";
  line += subject;
  line += ": ";
  line += WithReason(message, reason);
  line += '\n';
  WriteStandardError(line);
}

void ReportUsage(std::string_view message) {
  std::string line(kProgramName);
  line += ": ";
  line += message;
  line += "\nRun with --help for more information.\n";
  WriteStandardError(line);
}

}  // namespace korvan::cli
