// The tidy CSV for data tools: one row per value of every event, each field
// one thing, so that a data tool reads it without being told anything.
//
//   record,mode,event,time,quantity,value,unit,state
//   14,ESD_CDM,1,2025-03-14T09:05:07,value,12,V,ok
//   3,RF,2,2007-04-08T00:00:05,peak,20,dBm,overflow
//
// UTF-8, RFC 4180 (CR LF line ends; a field is quoted only where it holds a
// comma, a quote or a line end). `time` is ISO 8601 where the record has a
// calendar date, else the time of day alone (the day is not known), and empty for a time stamp that
// is no time of day. `value` is the shortest text that reads back as the same double; an overflow
// carries the limit; empty for an infinite number and for none. `state` is ok, overflow, infinite
// or none. A record of an unknown mode has no rows.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "export/export_result.hpp"
#include "export/line_sink.hpp"
#include "export/output_writer.hpp"
#include "recording/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

inline constexpr std::string_view kTidyHeader =
    "record,mode,event,time,quantity,value,unit,state\r\n";
// The last column of a file of several recordings' records: the recording of
// each row, as the command line named it.
inline constexpr std::string_view kTidyRecordingColumn = "recording";

// A field as RFC 4180 writes it: as it is, or quoted with its quotes doubled
// where it holds a comma, a quote, a CR or an LF.
void AppendCsvField(std::string& out, std::string_view field);

// One tidy file of one record or more, in the order they are added.
class TidyCsv {
 public:
  // The header row goes out with the first record's rows; with `recordings`
  // it ends in the recording column, which BeginRecording fills in.
  explicit TidyCsv(OutputFile& out, bool recordings = false);

  // The records added from now on are of this recording.
  void BeginRecording(std::string_view name);

  // Walks the record into the file; its rows are written by the end of the
  // walk. The progress maximum is the record's EventCount.
  ExportResult Add(InputFile& recording, const ListedRecord& record, Progress& progress);

  // Writes what is not written yet (the header row, before any record's rows);
  // false when that fails, the reason in the output's LastError.
  bool Flush() { return sink_.Flush(); }

 private:
  OutputFile& out_;
  LineSink sink_;
  std::string end_ = "\r\n";  // of every row: the recording's field first, where there is one
};

// The tidy file of one record. out is not closed.
ExportResult ExportTidyRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                              Progress& progress);

// The tidy CSV as an output format's writer: one file of every record added.
std::unique_ptr<OutputWriter> MakeTidyWriter(OutputFile& out, const WriterOptions& options);

}  // namespace korvan
