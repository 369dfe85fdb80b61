// The exit statuses of korvan-convert: one per kind of failure, listed in
// --help, so that a script can tell them apart.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "export/walk/export_result.hpp"
#include "recording/opened_recording.hpp"

namespace korvan::cli {

enum class ExitStatus : int {
  Ok = 0,
  Usage = 1,        // bad arguments, or a record number the file does not hold
  CannotOpen = 2,   // "Error File Read"
  ReadError = 3,    // "Disk read error!"
  NoRecord = 4,     // "Not valid data found"
  TooLarge = 5,     // 2 GiB or more
  WriteError = 6,   // "Error File Write"
  CutShort = 7,     // "Record cut short: N of M events"
  Interrupted = 8,  // stopped by SIGINT, SIGTERM or SIGHUP
  UnknownMode = 9,  // "unknown sensor mode: no values written"
};

struct ExitStatusInfo {
  ExitStatus status;
  std::string_view meaning;
};

inline constexpr std::array<ExitStatusInfo, 10> kExitStatuses{{
    {ExitStatus::Ok, "success"},
    {ExitStatus::Usage, "usage error (bad option, record number not decimal or not listed)"},
    {ExitStatus::CannotOpen, "the recording cannot be opened (Error File Read)"},
    {ExitStatus::ReadError, "the recording could not be read (Disk read error!)"},
    {ExitStatus::NoRecord, "no record found in the recording (Not valid data found)"},
    {ExitStatus::TooLarge, "the recording is 2 GiB or larger"},
    {ExitStatus::WriteError, "an output file could not be written (Error File Write)"},
    {ExitStatus::CutShort, "a record ends before its last event (Record cut short)"},
    {ExitStatus::Interrupted, "stopped by an interrupt; complete lines are kept"},
    {ExitStatus::UnknownMode, "a record of an unknown sensor mode: no values written"},
}};

constexpr int Code(ExitStatus s) {
  return static_cast<int>(s);
}

// The table as the --help footer shows it.
std::string ExitStatusHelp();

// The status of an opening (a scan given up cannot happen here: the progress
// never gives up on its own) and of a finished export.
ExitStatus ExitStatusOf(OpenOutcome outcome);
ExitStatus ExitStatusOf(ExportStatus status);

}  // namespace korvan::cli
