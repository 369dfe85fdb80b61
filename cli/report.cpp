#include "cli/report.hpp"

#include <string>

#include "cli/standard_streams.hpp"
#include "export/export_message.hpp"

namespace korvan::cli {

namespace {

// Where this thread's messages go instead of standard error, while a
// recording of many is processed beside others (see CapturedReports).
thread_local std::string* captured = nullptr;

void Emit(const std::string& line) {
  if (captured != nullptr) {
    *captured += line;
    return;
  }
  WriteStandardError(line);
}

}  // namespace

CapturedReports::CapturedReports(std::string& into) : previous_(captured) {
  captured = &into;
}

CapturedReports::~CapturedReports() {
  captured = previous_;
}

void Report(std::string_view subject, std::string_view message, const std::error_code& reason) {
  std::string line(kProgramName);
  line += ": ";
  line += subject;
  line += ": ";
  line += WithReason(message, reason);
  line += '\n';
  Emit(line);
}

void ReportUsage(std::string_view message) {
  std::string line(kProgramName);
  line += ": ";
  line += message;
  line += "\nRun with --help for more information.\n";
  Emit(line);
}

}  // namespace korvan::cli
