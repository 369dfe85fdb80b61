// Opening and scanning the recording named on the command line, with the
// system's messages for every way that can fail.
#pragma once

#include <memory>
#include <string>

#include "cli/exit_status.hpp"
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

}  // namespace korvan::cli
