// Opening and scanning the recording named on the command line, reporting
// every way that can fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/exit_status.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"

namespace korvan::cli {

struct OpenedForCommand {
  ExitStatus status = ExitStatus::Ok;  // anything else: reported, nothing listed
  std::string why;                     // what was reported, with its reason
  OpenedRecording recording;
};

// showProgress: draw a bar on standard error while the scan runs. fs: the file
// layer it is opened through (one that counts the bytes read, for a run of
// many recordings).
OpenedForCommand OpenNamedRecording(const std::string& path, bool showProgress,
                                    FileSystem& fs = LocalFileSystem());

// Whether standard output is the recording itself (`> FILE.esd`, `>>`):
// reported as such, and nothing is to be written.
bool StandardOutputIsTheRecording(const OpenedRecording& opened);

// "1 record", "14 records".
std::string RecordCount(std::size_t count);

// List line `number` (from 1) of the opened recording, or nothing after
// reporting the usage error of a number outside the list.
std::optional<ListedRecord> ListedRecordNumber(const std::string& path,
                                               const OpenedRecording& opened, std::int64_t number);

}  // namespace korvan::cli
