// Messages on standard error, each naming the file it concerns:
// "korvan-convert: FILE: message", and the system's reason in parentheses
// after the message where there is one: "... Error File Write (No space left
// on device)". Control characters in them (a file's name may hold escape
// sequences or line ends) are shown as \xHH (PrintableUtf8), never sent to the
// terminal.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "export/walk/export_result.hpp"

namespace korvan::cli {

inline constexpr std::string_view kProgramName = "korvan-convert";
// How messages name standard output.
inline constexpr std::string_view kStandardOutputName = "standard output";

// A failure. A reader gone from a pipe (EPIPE) is said by the exit status
// alone: no message.
void Report(std::string_view subject, std::string_view message, const std::error_code& reason = {});
// A note of what is being done: "korvan-convert: message".
void ReportNote(std::string_view message);
// What a save did to the file its name held, once its output is in place
// (BackupNote), where it replaced one: "korvan-convert: out.csv was replaced;
// the file there before is kept as out.BAK". Every command says it so.
void ReportBackup(const Replacement& replaced, std::string_view shown);
// A usage error: the message and the hint to --help.
void ReportUsage(std::string_view message);

// While it lives, this thread's messages are appended to `into` instead of
// going to standard error: the recordings of a run processed side by side
// have their messages written in the order the recordings were given.
class CapturedReports {
 public:
  explicit CapturedReports(std::string& into);
  ~CapturedReports();
  CapturedReports(const CapturedReports&) = delete;
  CapturedReports& operator=(const CapturedReports&) = delete;

 private:
  std::string* previous_;
};

}  // namespace korvan::cli
