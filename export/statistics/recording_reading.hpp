// The records of one recording read for their statistics, as korvan-convert
// stats and report and the window's report read them: opened and scanned
// (unless the front end has it open), the records chosen walked one after
// another, a stop asked between two of them, and the ways it can fail kept
// with their reasons. The front end gives the progress, the words and what
// more it reads of each record (the report's chart series).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "export/statistics/record_statistics.hpp"
#include "export/statistics/statistics_options.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

enum class ReadingEnd {
  Read,        // every record chosen walked (each with its own result)
  Unreadable,  // the scan listed nothing: outcome and error say why
  Refused,     // the front end chose no records (the recording is the output...)
  Stopped,     // a stop ended it; records holds those finished before
};

struct RecordingReading {
  ReadingEnd end = ReadingEnd::Read;
  OpenOutcome outcome = OpenOutcome::Listed;  // the scan's
  std::error_code error;                      // the scan's reason, where it has one
  std::size_t chosen = 0;                     // records chosen to read
  std::vector<RecordStatistics> records;      // those read, in the list's order
};

// The front end's part of the reading, asked in this order.
class ReadingSteps {
 public:
  virtual ~ReadingSteps() = default;
  // The scan's progress.
  virtual Progress& Scanning() = 0;
  // The scan is over: whether a stop came while it ran (its list is partial).
  virtual bool ScanStopped(OpenOutcome outcome) = 0;
  // The records to read of the recording listed; nothing to read none, said
  // why by the front end.
  virtual std::optional<std::vector<ListedRecord>> Chosen(InputFile& recording,
                                                          const RecordList& list) = 0;
  // Before record `index` (0-based) of the chosen: whether a stop came.
  virtual bool StopBefore(std::size_t index, std::size_t count) = 0;
  // Record `index`'s progress, for its statistics and what Done reads.
  virtual Progress& Reading(std::size_t index, std::size_t count, const ListedRecord& record) = 0;
  // The record's statistics, however they ended (a stop among them): whether
  // to go on, after reading more of it where it likes.
  virtual bool Done(InputFile& recording, const ListedRecord& record, RecordStatistics& stats,
                    Progress& progress) = 0;
};

// The recording at `path`, opened through `fs` and scanned.
RecordingReading ReadRecording(FileSystem& fs, const std::filesystem::path& path,
                               const StatisticsOptions& options, ReadingSteps& steps);

// A recording open already, with its list: no scan.
RecordingReading ReadRecording(InputFile& recording, const RecordList& list,
                               const StatisticsOptions& options, ReadingSteps& steps);

}  // namespace korvan
