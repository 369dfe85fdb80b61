#include "cli/opened_recording.hpp"

#include <array>
#include <string_view>

#include "cli/interrupt.hpp"
#include "cli/report.hpp"
#include "cli/terminal_progress.hpp"
#include "export/save_all.hpp"
#include "recording/messages.hpp"
#include "recording/path_text.hpp"

namespace korvan::cli {

namespace {

struct OutcomeInfo {
  ScanOutcome outcome;
  ExitStatus status;
  std::string_view message;
};

// The progress never goes away on its own, so Abandoned cannot happen; it is
// mapped for completeness.
constexpr std::array<OutcomeInfo, 5> kOutcomes{{
    {ScanOutcome::Listed, ExitStatus::Ok, ""},
    {ScanOutcome::ReadError, ExitStatus::ReadError, messages::kDiskReadError},
    {ScanOutcome::Abandoned, ExitStatus::Interrupted, "stopped during the scan"},
    {ScanOutcome::NoRecord, ExitStatus::NoRecord, messages::kNotValidData},
    {ScanOutcome::TooLarge, ExitStatus::TooLarge, messages::kTooLarge},
}};

}  // namespace

OpenedRecording OpenRecording(const std::string& path, bool showProgress) {
  OpenedRecording opened;
  std::error_code error;
  opened.file = LocalFileSystem().OpenRead(PathFromUtf8(path), error);
  if (opened.file == nullptr) {
    Report(path, messages::kErrorFileRead, error);
    opened.status = ExitStatus::CannotOpen;
    return opened;
  }
  {
    TerminalProgress progress("Scanning " + path, showProgress);
    opened.list = ScanRecording(*opened.file, progress);
  }
  if (InterruptRequested()) {
    // A stopped scan keeps a partial list; nothing is listed or exported from it.
    Report(path, "stopped during the scan");
    opened.status = ExitStatus::Interrupted;
    return opened;
  }
  for (const auto& info : kOutcomes) {
    if (info.outcome != opened.list.outcome) continue;
    opened.status = info.status;
    if (!info.message.empty()) Report(path, info.message, opened.list.error);
  }
  return opened;
}

std::string RecordCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " record" : " records");
}

std::optional<ListedRecord> ListedRecordNumber(const std::string& path,
                                               const OpenedRecording& opened, std::int64_t number) {
  const std::size_t count = opened.list.lines.size();
  if (number < 1 || static_cast<std::uint64_t>(number) > count) {
    ReportUsage(path + ": no record " + std::to_string(number) + "; the file holds " +
                RecordCount(count) + " (1 to " + std::to_string(count) + ")");
    return std::nullopt;
  }
  return ListedAt(opened.list.RecordOffsets, static_cast<std::size_t>(number - 1));
}

}  // namespace korvan::cli
