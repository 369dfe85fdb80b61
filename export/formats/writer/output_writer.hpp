// The one interface every output format's writer has: it is made for a file
// (begun), takes records one by one through the record walk, and is finished.
// Each format's writer lives in a file of its own; the table of formats
// (output_format.hpp) makes them.
#pragma once

#include <cstddef>
#include <string_view>
#include <system_error>

#include "export/formats/writer/format_options.hpp"
#include "export/walk/export_result.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

struct EntryChoice;

// The statistics' options (export/statistics/statistics_options.hpp), known
// here only by name: a writer that counts statistics includes them.
struct StatisticsOptions;

struct WriterOptions {
  // The one file of every record of a recording (Save All, export --all): a
  // workbook then begins with a sheet listing them.
  bool allRecords = false;
  // How many records the file will hold, where it is known (a workbook lays
  // out thousands of records otherwise than a few); 0: not known.
  std::size_t records = 0;
  // The one file of the records of several recordings, each begun by
  // BeginRecording: the tidy CSV names each row's recording in a last column,
  // a workbook each sheet's by its number (R1, R2, ... in the order begun)
  // and the index lists the recording's name.
  bool recordings = false;
  // Only these entries of each record added (chosen_entries.hpp), or all.
  const EntryChoice* choice = nullptr;
  // The format's own options as given (see format_options.hpp); none: their
  // defaults.
  const FormatSettings* settings = nullptr;
  // The thresholds and shifts a writer that counts statistics (a workbook's
  // Statistics sheet) counts by (export --threshold, --shifts); none: the
  // defaults.
  const StatisticsOptions* statistics = nullptr;

  std::string_view ValueOf(const FormatOption& option) const {
    return settings != nullptr ? settings->ValueOf(option) : option.fallback;
  }
};

class OutputWriter {
 public:
  virtual ~OutputWriter() = default;

  // Walks the record into the file. The progress maximum is the record's
  // EventCount. A WriteError when the file could not take it.
  virtual ExportResult Add(InputFile& recording, const ListedRecord& record,
                           Progress& progress) = 0;

  // The records added from now on are of this recording (a file of several
  // recordings' records: WriterOptions::recordings), named as the command
  // line gave it.
  virtual void BeginRecording(std::string_view name) { (void)name; }

  // Writes what is left of the file into its output, which is not closed.
  // False with the reason when that fails. A writer that makes its file only
  // now (a workbook) polls the progress and gives the file up on a stop:
  // false with std::errc::operation_canceled, and the save keeps the file
  // that was there before.
  virtual bool Finish(Progress& progress, std::error_code& error) = 0;
};

}  // namespace korvan
