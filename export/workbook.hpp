// The .xlsx workbook for spreadsheets: every event a row of real numbers and
// real date-times, so that no spreadsheet has text to misread. Each record gets
// a sheet "NNNNN MODE" (list number and mode name, "00003 RF"):
//
// - row 1 the summary line as text, row 2 the column titles ("Event", "Time",
//   "Value (V)", "Value state", or "Peak (UNIT)", "Peak state", "Average
//   (UNIT)", "Average state"), both frozen; then one row per event;
// - the event number as a number; the time as a date-time shown
//   yyyy-mm-dd hh:mm:ss, or without a calendar date as the time of day
//   alone shown hh:mm:ss; a time stamp that is no time of day
//   as the CSV's text of it;
// - each value as the number the CSV prints, shown with the CSV's decimals
//   (0, 0.000 or 0.000E+00); an overflow as the limit, highlighted; no number
//   for an infinite value or none; the state cell empty for a number, else
//   "overflow", "infinite" or "none";
// - a record longer than a sheet goes on in "NNNNN MODE (2)", ... with the
//   same two title rows; a record of at most 100,000 events gets a line chart
//   of its values over time.
//
// libxlsxwriter writes the sheets in constant memory (rows strictly in order,
// each sheet's rows in a scratch file) and makes the workbook file when it is
// closed; the file is then copied into the output. A record that stops early
// (a stop, a read error, the end of the file) keeps the rows written so far:
// the workbook is still made of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "export/export_result.hpp"
#include "export/output_writer.hpp"
#include "recording/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

// A sheet's rows, the two title rows included.
inline constexpr std::uint32_t kSheetRows = 1'048'576;
inline constexpr std::uint32_t kChartedEvents = 100'000;

struct WorkbookOptions {
  std::uint32_t sheetRows = kSheetRows;  // fewer in tests, to reach a second sheet
  std::uint32_t chartedEvents = kChartedEvents;
  // The records of several recordings (see WriterOptions::recordings).
  bool recordings = false;
};

// The name of a record's sheet: "00003 RF", "00003 RF (2)" for its second.
std::string SheetName(std::int32_t listNumber, std::string_view modeName, std::uint32_t sheet);

// The number a spreadsheet holds for a date-time: days from 1899-12-30, the
// time of day their fraction. Without a calendar date the days are those past
// the record's first midnight.
double SpreadsheetDays(std::int64_t days, std::int64_t secondsOfDay);

// The error category of libxlsxwriter's own failures.
const std::error_category& WorkbookErrorCategory();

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
  // is not closed). False with the reason when either fails.
  bool Finish(OutputFile& out, std::error_code& error);

  // What is being made (libxlsxwriter's workbook, its formats, its scratch
  // folder), known only to the workbook's own code.
  struct Book;

 private:
  std::unique_ptr<Book> book_;
};

// The workbook of one record, made of whatever rows the walk wrote. out is not
// closed.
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
