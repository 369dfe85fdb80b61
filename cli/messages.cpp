#include "cli/messages.hpp"

#include <string>

#include "cli/standard_streams.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_flow.hpp"
#include "recording/display_text.hpp"

namespace korvan::cli {

namespace {

// A reader gone from a pipe (`... | head`): the write failed, the exit status
// says so, and a message would only be noise.
bool ReaderGone(const std::error_code& reason) {
  if (reason == std::errc::broken_pipe) return true;
#ifdef _WIN32
  // ERROR_BROKEN_PIPE, ERROR_NO_DATA ("The pipe is being closed").
  constexpr int kBrokenPipe = 109;
  constexpr int kNoData = 232;
  return reason.category() == std::system_category() &&
         (reason.value() == kBrokenPipe || reason.value() == kNoData);
#else
  return false;
#endif
}

// Where this thread's messages go instead of standard error, while a
// recording of many is processed beside others (see CapturedReports).
thread_local std::string* captured = nullptr;

void WriteLine(const std::string& line) {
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
  if (ReaderGone(reason)) return;
  std::string text(subject);
  text += ": ";
  text += WithReason(message, reason);
  WriteLine(std::string(kProgramName) + ": " + PrintableUtf8(text) + '\n');
}

void ReportNote(std::string_view message) {
  WriteLine(std::string(kProgramName) + ": " + PrintableUtf8(message) + '\n');
}

void ReportBackup(const Replacement& replaced, std::string_view shown) {
  const std::string note = BackupNote(replaced, shown);
  if (!note.empty()) ReportNote(note);
}

void ReportUsage(std::string_view message) {
  WriteLine(std::string(kProgramName) + ": " + PrintableUtf8(message) +
            "\nRun with --help for more information.\n");
}

}  // namespace korvan::cli
