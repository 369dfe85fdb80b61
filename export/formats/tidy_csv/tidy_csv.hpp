// The tidy CSV for data tools: one row per value of every event, each field
// one thing, every column of one type in every file, so that a data tool reads
// it without being told anything.
//
//   record,mode,event,time,quantity,value,unit,state,day,time_of_day,bad_stamp
//   14,ESD_CDM,1,2025-03-14 09:05:07,value,12.0,V,ok,0,09:05:07,
//   3,RF,2,,peak,20.0,dBm,overflow,1,00:00:05,
//   3,RF,3,,peak,19.5,dBm,ok,,,[10:00:00]
//
// UTF-8, RFC 4180 (CR LF line ends; a field is quoted only where it holds a
// comma, a quote or a line end).
// - time: the ISO 8601 date-time where the record has a calendar date, with
//   the space between date and time that ISO 8601 and RFC 3339 allow (R's
//   as.POSIXct reads no "T" there and drops the time of day), else empty
//   (never a time of day alone, which a reader would put on some date).
// - value: the shortest text that reads back as the same double, always with
//   a point or an exponent (AppendTidyNumber, export/text/tidy_text.hpp); an
//   overflow carries the limit; empty for an infinite number and for none.
// - state: ok, overflow, infinite or none.
// - day: the days after the record's start day, a day more at each midnight
//   the event clock passes (event_time.hpp), with or without a calendar date;
//   time_of_day: HH:MM:SS on that day.
// - bad_stamp: for a time stamp that is no time of day, the fixed CSV's text
//   of it in brackets ("[10:00:00]": no reader takes it for a time), and then
//   time, day and time_of_day are empty; empty for every stamp that is a time.
// A record of an unknown mode has no rows.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "export/formats/writer/format_row.hpp"
#include "export/formats/writer/line_sink.hpp"
#include "export/formats/writer/output_writer.hpp"
#include "export/walk/export_result.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

struct BlockWalkOptions;
struct EntryChoice;

inline constexpr std::string_view kTidyHeader =
    "record,mode,event,time,quantity,value,unit,state,day,time_of_day,bad_stamp\r\n";
// The last column of a file of several recordings' records: the recording of
// each row, as the command line named it.
inline constexpr std::string_view kTidyRecordingColumn = "recording";

// One tidy file of one record or more, in the order they are added.
class TidyCsv {
 public:
  // The header row goes out with the first record's rows; with `recordings`
  // it ends in the recording column, which BeginRecording fills in.
  explicit TidyCsv(OutputFile& out, bool recordings = false);

  // The records added from now on are of this recording.
  void BeginRecording(std::string_view name);

  // Walks the record into the file; its rows are written by the end of the
  // walk. The progress maximum is the record's EventCount. A long record's
  // rows are made on a few worker threads (see block_walk.hpp): the text and
  // the result are those of the one-thread walk.
  ExportResult Add(InputFile& recording, const ListedRecord& record, Progress& progress);
  // The same with the block walk's options chosen (tests, benchmarks).
  ExportResult Add(InputFile& recording, const ListedRecord& record, Progress& progress,
                   const BlockWalkOptions& options);
  // The chosen entries' rows alone, as the record's (on one thread).
  ExportResult Add(InputFile& recording, const ListedRecord& record, const EntryChoice& choice,
                   Progress& progress);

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
ExportResult ExportTidyRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                              Progress& progress, const BlockWalkOptions& options);

// The tidy CSV as an output format's writer: one file of every record added.
std::unique_ptr<OutputWriter> MakeTidyWriter(OutputFile& out, const WriterOptions& options);

// The tidy CSV's row of the table of formats (output_format.hpp).
inline constexpr OutputFormat kTidyFormat{
    .name = "tidy",
    .summary = "a CSV for data tools: UTF-8, one row per value",
    .called = "a tidy CSV",
    .title = "Tidy CSV for data tools",
    .extension = "csv",
    .ending = "_tidy.csv",
    .backup = BackupRule::AfterName,
    .pickedByExtension = false,
    .datedTimes = true,
    .allInOneFile = true,
    .allRecords = "One tidy CSV for data tools, a row per value",
    .stopped = " events; the output is partial: their rows are kept",
    .madeBeforeWritten = "",
    .finishing = "",
    .built = AlwaysBuilt,
    .make = MakeTidyWriter,
};

}  // namespace korvan
