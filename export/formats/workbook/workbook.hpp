// The .xlsx workbook for spreadsheets: every event a row of real numbers and
// real date-times, so that no spreadsheet has text to misread. It has one of
// two layouts. By default, and for up to kSheetPerRecordLimit (250) records,
// each record gets a sheet "NNNNN MODE" (list number and mode name, "00003 RF"):
//
// - row 1 the summary line as text, row 2 the column titles ("Event", "Time",
//   "Value (V)", "Value state", or "Peak (UNIT)", "Peak state", "Average
//   (UNIT)", "Average state", then "Time state" and "Note"), both frozen and
//   printed atop every page; then one row per event;
// - the event number as a number; the time as a date-time shown
//   yyyy-mm-dd hh:mm:ss, or without a calendar date as a number of days past
//   the record's first midnight shown hh:mm:ss (the time of day; sorting keeps
//   the events' order); a time stamp that is no time of day leaves the Time
//   cell empty and its "Time state" says so with the CSV's text of the stamp;
// - each value as the number the CSV prints, shown with the CSV's decimals
//   (0, 0.000 or 0.000E+00; with an exponent where fixed decimals would not
//   fit the column); an overflow as the limit, highlighted; no number for an
//   infinite value or none; the state cell empty for a number, else
//   "overflow", "infinite" or "none";
// - the record's first row's "Note" says what is missing: "cut short: 11 of
//   92 events" (entries present of the events the header says); an unknown
//   mode's sheet holds its summary line and "unknown sensor mode: no values
//   written";
// - a record longer than a sheet goes on in "NNNNN MODE (2)", ... with the
//   same two title rows; a record of at most 100,000 events gets a line chart
//   of its values over time.
//
// With more than 250 records (Save All of a long recording: the sheets' open
// scratch files would pass the open-file limit), every record's events go
// on one long sheet "Events" (then "Events (2)", ... at a sheet's rows), a row
// per event with the record's number, mode and unit, each record's first row
// carrying its note; the "Records" index links each record to that row. No
// charts there.
//
// Save All's first sheet "Records" lists every record (number, sheet, sheets or
// first row, events, note, summary line). Every sheet prints landscape, one
// page wide.
//
// libxlsxwriter writes the sheets in constant memory (rows strictly in order,
// each sheet's rows in a scratch file of the temporary folder, TMPDIR or
// Windows' TMP, which stays open: one open file per sheet, hence the bound on
// sheets) and makes the workbook file when it is finished: in a child process
// that a stop ends (nothing is then written), else (on Windows) in this
// process. The file is then copied into the output. A record that stops early
// (a stop, a read error, the end of the file) keeps the rows written so far:
// the workbook is still made of them. The scratch files never outlive the
// export, however it ends; but where the made file needs a name (Windows),
// a process killed before the export ends leaves it (workbook_scratch.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "export/formats/writer/output_outcome.hpp"
#include "export/formats/writer/output_writer.hpp"
#include "export/walk/export_result.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

// A sheet's rows, the two title rows included.
inline constexpr std::uint32_t kSheetRows = 1'048'576;
inline constexpr std::uint32_t kChartedEvents = 100'000;
// The most records that get a sheet each. Each sheet keeps a scratch file open
// and about 140 KB (mostly untouched) until the workbook is made: 250 of them
// stay well inside the 1,024 open files a process commonly may have (258 open,
// 30 MB resident, as measured); one long sheet of 25,000 records takes 10
// open files and some 30 MB.
inline constexpr std::size_t kSheetPerRecordLimit = 250;

enum class WorkbookLayout {
  SheetPerRecord,  // a sheet (or more) for each record
  OneSheet,        // every record's events on one long sheet
};

struct WorkbookOptions {
  std::uint32_t sheetRows = kSheetRows;  // fewer in tests, to reach a second sheet
  std::uint32_t chartedEvents = kChartedEvents;
  // How many records will be added, where that is known (Save All): more than
  // sheetPerRecordLimit go on one long sheet.
  std::size_t records = 0;
  std::size_t sheetPerRecordLimit = kSheetPerRecordLimit;
  // Where the scratch files go; empty: the temporary folder (TMPDIR, else
  // /tmp; on Windows the system's).
  std::filesystem::path scratchFolder;
  // Make the file in a child process, which a stop ends (where there is fork);
  // false: in this process, which nothing stops.
  bool makeInChild = true;
  // The records of several recordings (see WriterOptions::recordings).
  bool recordings = false;
};

WorkbookLayout LayoutOf(const WorkbookOptions& options);

// The name of a record's sheet: "00003 RF", "00003 RF (2)" for its second.
std::string SheetName(std::int32_t listNumber, std::string_view modeName, std::uint32_t sheet);

class Workbook {
 public:
  // withIndex: a first sheet "Records" lists every record added, each with its
  // summary line, linked to its sheet, and a second, "Statistics", their
  // statistics (Save All).
  explicit Workbook(bool withIndex, const WorkbookOptions& options = {});
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Walks the record into its sheets. The progress maximum is the record's
  // EventCount. A WriteError when the workbook could not take it.
  ExportResult Add(InputFile& recording, const ListedRecord& record, Progress& progress);

  // The records added from now on are of this recording, the next in order:
  // their sheets are named after its number ("R2 00003 RF"), and the index
  // names it.
  void BeginRecording(std::string_view name);

  // Makes the workbook file of everything added and copies it into out (which
  // is not closed). False with the reason when either fails, or when a failure
  // while adding left the workbook incomplete. The progress hears MakingFile()
  // and is asked for a stop while the file is made: a stop that comes after
  // the making began (see MakeWorkbook) gives it up, writes nothing to out and
  // gives OutputOutcome::StoppedWhileMade; a stop asked before, which ended
  // the rows, does not: the workbook is made of the rows written.
  bool Finish(OutputFile& out, std::error_code& error, Progress& progress);
  bool Finish(OutputFile& out, std::error_code& error);

  // What is being made (libxlsxwriter's workbook, its formats, its scratch
  // folder), known only to the workbook's own code.
  struct Book;

 private:
  std::unique_ptr<Book> book_;
};

// The workbook of one record, made of whatever rows the walk wrote. out is not
// closed. A stop while the file is made gives nothing written and the result
// Stopped with the error OutputOutcome::StoppedWhileMade.
ExportResult ExportWorkbookRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                                  Progress& progress, const WorkbookOptions& options = {});

// Whether this build writes workbooks: not where libxlsxwriter is missing
// (no_workbook.cpp stands in for this file there).
bool WorkbookBuilt();

// The workbook as an output format's writer: a sheet per record added, and
// with allRecords the "Records" sheet first; the file is made by Finish.
// nullptr in a build without workbooks.
std::unique_ptr<OutputWriter> MakeWorkbookWriter(OutputFile& out, const WriterOptions& options);

}  // namespace korvan
