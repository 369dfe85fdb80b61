// korvan-convert export: one record, or every record, as CSV through the same
// save flow as the window (an existing file is kept as its .BAK).
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/commands.hpp"
#include "cli/interrupt.hpp"
#include "cli/opened_recording.hpp"
#include "cli/report.hpp"
#include "cli/terminal_progress.hpp"
#include "export/exporter.hpp"

namespace korvan::cli {

namespace {

namespace fs = std::filesystem;

// The file name stem for a record whose mode code is not one of the ten.
constexpr std::string_view kUnknownModeName = "RECORD";
constexpr std::string_view kStandardOutputArgument = "-";

// What a finished export means for the exit status, and which file its message names.
enum class Subject { None, Recording, Output };

struct StatusInfo {
  ExportStatus export_status;
  ExitStatus status;
  Subject subject;
};

constexpr std::array<StatusInfo, 5> kStatuses{{
    {ExportStatus::Complete, ExitStatus::Ok, Subject::None},
    {ExportStatus::Stopped, ExitStatus::Interrupted, Subject::Output},
    {ExportStatus::ReadError, ExitStatus::ReadError, Subject::Recording},
    {ExportStatus::CutShort, ExitStatus::CutShort, Subject::Recording},
    {ExportStatus::WriteError, ExitStatus::WriteError, Subject::Output},
}};

std::string ProposedStem(InputFile& recording, std::int32_t offset) {
  return std::string(ProposedName(recording, offset).value_or(kUnknownModeName));
}

std::string FiveDigits(std::int64_t n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  return digits;
}

bool IsDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Reports a finished export and gives its exit status.
ExitStatus Judge(const ExportResult& result, const std::string& recording, std::int32_t listNumber,
                 const std::string& output) {
  for (const auto& info : kStatuses) {
    if (info.export_status != result.status) continue;
    if (info.subject == Subject::None) return info.status;
    std::string message = ExportMessage(result);
    if (result.status == ExportStatus::Stopped) {
      message = "stopped after " + std::to_string(result.linesWritten) + " of " +
                std::to_string(result.EventCount) + " event lines";
    }
    if (info.subject == Subject::Output) {
      Report(output, message);
    } else {
      Report(recording + ": record " + std::to_string(listNumber), message);
    }
    return info.status;
  }
  return ExitStatus::WriteError;
}

ListedRecord Listed(const RecordList& list, std::int64_t number) {
  ListedRecord record;
  record.offset = list.RecordOffsets[static_cast<std::size_t>(number - 1)];
  record.listNumber = static_cast<std::int32_t>(number);
  record.listedCount = static_cast<std::int32_t>(list.lines.size());
  return record;
}

std::string RecordCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " record" : " records");
}

ExitStatus ExportOne(const ExportOptions& options, OpenedRecording& opened, bool showProgress) {
  const std::size_t count = opened.list.lines.size();
  if (options.record < 1 || static_cast<std::uint64_t>(options.record) > count) {
    ReportUsage(options.file + ": no record " + std::to_string(options.record) +
                "; the file holds " + RecordCount(count) + " (1 to " + std::to_string(count) + ")");
    return ExitStatus::Usage;
  }
  const ListedRecord record = Listed(opened.list, options.record);
  TerminalProgress progress("Exporting record " + std::to_string(options.record), showProgress);

  if (options.output == kStandardOutputArgument) {
    const auto out = StandardOutput();
    ExportResult result = ExportRecord(*opened.file, record, *out, progress);
    if (!out->Close()) result.status = ExportStatus::WriteError;
    progress.Clear();
    return Judge(result, options.file, record.listNumber, std::string(kStandardOutputName));
  }

  fs::path chosen = options.output;
  if (chosen.empty() || IsDirectory(chosen)) {
    chosen /= ProposedStem(*opened.file, record.offset) + ".csv";
  }
  const ExportResult result = SaveRecord(LocalFileSystem(), *opened.file, record, chosen, progress);
  progress.Clear();
  return Judge(result, options.file, record.listNumber, chosen.string());
}

// Every record into the folder, as NNNNN_<mode name>.csv. A record cut short
// is reported and the next one follows; any other failure ends the run.
ExitStatus ExportAll(const ExportOptions& options, OpenedRecording& opened, bool showProgress) {
  const fs::path folder = options.output.empty() ? fs::path(".") : fs::path(options.output);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Report(folder.string(), ec.message());
    return ExitStatus::WriteError;
  }
  const std::size_t count = opened.list.lines.size();
  ExitStatus status = ExitStatus::Ok;
  for (std::size_t i = 0; i < count; ++i) {
    const auto number = static_cast<std::int64_t>(i + 1);
    if (InterruptRequested()) {
      Report(folder.string(), "stopped after " + std::to_string(i) + " of " + RecordCount(count));
      return ExitStatus::Interrupted;
    }
    const ListedRecord record = Listed(opened.list, number);
    const fs::path chosen =
        folder / (FiveDigits(number) + "_" + ProposedStem(*opened.file, record.offset) + ".csv");
    TerminalProgress progress(
        "Exporting record " + std::to_string(number) + " of " + std::to_string(count),
        showProgress);
    const ExportResult result =
        SaveRecord(LocalFileSystem(), *opened.file, record, chosen, progress);
    progress.Clear();
    const ExitStatus one = Judge(result, options.file, record.listNumber, chosen.string());
    if (one == ExitStatus::CutShort) {
      status = one;
    } else if (one != ExitStatus::Ok) {
      return one;
    }
  }
  return status;
}

}  // namespace

ExitStatus RunExport(const ExportOptions& options) {
  if (options.all) {
    if (options.output == kStandardOutputArgument) {
      ReportUsage("--all writes one file per record; -o names their folder, not -");
      return ExitStatus::Usage;
    }
    std::error_code ec;
    if (!options.output.empty() && fs::exists(options.output, ec) && !IsDirectory(options.output)) {
      ReportUsage(options.output + ": not a folder; --all writes one file per record into -o DIR");
      return ExitStatus::Usage;
    }
  }
  const bool showProgress = !options.quiet && StandardErrorIsTerminal();
  OpenedRecording opened = OpenRecording(options.file, showProgress);
  if (opened.status != ExitStatus::Ok) return opened.status;
  return options.all ? ExportAll(options, opened, showProgress)
                     : ExportOne(options, opened, showProgress);
}

}  // namespace korvan::cli
