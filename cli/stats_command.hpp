// The statistics of the records of a recording, as korvan-convert stats and
// report take them: opened, scanned, each record asked for walked once, and
// every way that can end reported as export reports it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/exit_status.hpp"
#include "export/statistics/record_statistics.hpp"
#include "files/file_io.hpp"

namespace korvan::cli {

struct RecordSelection {
  std::int64_t record = 1;  // 1-based list line
  bool all = false;         // every record
};

struct RecordingStatistics {
  std::string recording;               // as given
  ExitStatus status = ExitStatus::Ok;  // the first failure's, once reported
  bool isOutput = false;               // the recording is the output named: nothing was read
  bool stopped = false;                // a stop ended it; records holds those finished before
  std::string unreadable;              // why it could not be opened, as reported
  std::vector<RecordStatistics> records;
};

// What else is done with each record finished, while the recording is open
// (the report reads the record's chart series).
using EachRecord = std::function<void(InputFile& recording, const ListedRecord& record,
                                      RecordStatistics& stats, bool showProgress)>;

// output: a file the results go to (empty or "-" for standard output), which
// must not be the recording. showProgress: the scan's and each record's bar.
RecordingStatistics StatisticsOfRecording(const std::string& path, FileSystem& fs,
                                          const RecordSelection& selection,
                                          const StatisticsOptions& options,
                                          const std::string& output, bool showProgress,
                                          const EachRecord& each = {});

// --threshold, --shifts and --percentiles as typed (empty: the defaults);
// nothing after reporting a usage error.
std::optional<StatisticsOptions> ParseStatisticsOptions(const std::vector<std::string>& thresholds,
                                                        const std::string& shifts,
                                                        const std::string& percentiles = {});

}  // namespace korvan::cli
