#include "cli/opened_recording.hpp"

#include <array>
#include <string_view>

#include "cli/interrupt.hpp"
#include "cli/report.hpp"
#include "cli/terminal_progress.hpp"
#include "recording/messages.hpp"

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
  opened.file = LocalFileSystem().OpenRead(path);
  if (opened.file == nullptr) {
    Report(path, messages::kErrorFileRead);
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
    if (!info.message.empty()) Report(path, info.message);
  }
  return opened;
}

}  // namespace korvan::cli
