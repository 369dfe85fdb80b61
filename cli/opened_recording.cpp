#include "cli/opened_recording.hpp"

#include "cli/interrupt.hpp"
#include "cli/messages.hpp"
#include "cli/terminal_progress.hpp"
#include "export/save/export_message.hpp"
#include "files/path_text.hpp"
#include "recording/display_text.hpp"

namespace korvan::cli {

OpenedForCommand OpenNamedRecording(const std::string& path, bool showProgress, FileSystem& fs) {
  OpenedForCommand opened;
  {
    TerminalProgress progress("Scanning " + PrintableUtf8(path), showProgress);
    opened.recording = OpenRecording(fs, PathFromUtf8(path), progress);
  }
  const OpenOutcome outcome = opened.recording.outcome;
  if (outcome != OpenOutcome::CannotOpen && InterruptRequested()) {
    // A stopped scan keeps a partial list; nothing is listed or exported from it.
    Report(path, "stopped during the scan");
    opened.status = ExitStatus::Interrupted;
    return opened;
  }
  opened.status = ExitStatusOf(outcome);
  if (const std::string_view message = OpenMessage(outcome); !message.empty()) {
    Report(path, message, opened.recording.error);
    opened.why = WithReason(message, opened.recording.error);
  }
  return opened;
}

bool StandardOutputIsTheRecording(const OpenedRecording& opened) {
  if (opened.file == nullptr || !IsSameFile(*opened.file, *StandardOutput())) return false;
  Report("-", "standard output is the recording itself");
  return true;
}

std::string RecordCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " record" : " records");
}

std::optional<ListedRecord> ListedRecordNumber(const std::string& path,
                                               const OpenedRecording& opened, std::int64_t number) {
  const std::size_t count = opened.count();
  if (number < 1 || static_cast<std::uint64_t>(number) > count) {
    ReportUsage(path + ": no record " + std::to_string(number) + "; the file holds " +
                RecordCount(count) + " (1 to " + std::to_string(count) + ")");
    return std::nullopt;
  }
  return opened.ListedAt(static_cast<std::size_t>(number - 1));
}

}  // namespace korvan::cli
