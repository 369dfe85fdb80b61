// Opening and scanning the recording named on the command line, with the
// system's messages for every way that can fail.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cli/exit_status.hpp"
#include "export/exporter.hpp"
#include "recording/file_io.hpp"
#include "recording/record_scanner.hpp"

namespace korvan::cli {

struct OpenedRecording {
  ExitStatus status = ExitStatus::Ok;  // anything else: reported, nothing listed
  std::unique_ptr<InputFile> file;
  RecordList list;
};

// showProgress: draw a bar on standard error while the scan runs.
OpenedRecording OpenRecording(const std::string& path, bool showProgress);

// "1 record", "14 records".
std::string RecordCount(std::size_t count);

// List line `number` (from 1) of the opened recording, or nothing after
// reporting the usage error of a number outside the list.
std::optional<ListedRecord> ListedRecordNumber(const std::string& path,
                                               const OpenedRecording& opened, std::int64_t number);

}  // namespace korvan::cli
