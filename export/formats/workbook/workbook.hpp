// The .xlsx workbook for spreadsheets: every event a row of real numbers and
// real date-times, so that no spreadsheet has text to misread; its sheets,
// columns, states and notes as a reader sees them are in README.md beside
// it. What the code holds to:
//
// - a sheet per record (SheetName: "00003 RF", "00003 RF (2)" past a sheet's
//   rows) for up to sheetPerRecordLimit records, else every record on one
//   long "Events" sheet (LayoutOf); with every record, the "Records" index and
//   the "Statistics" sheet (statistics_sheet.hpp) come first;
// - libxlsxwriter writes the sheets in constant memory, rows strictly in
//   order, each sheet's rows in a scratch file of the temporary folder that
//   stays open until the workbook is made (hence the bound on sheets); Finish
//   makes the file (workbook_making.hpp: in a child process a stop ends, where
//   there is fork) and copies it into the output;
// - a record that stops early keeps the rows written so far, and the workbook
//   is made of them; the scratch files never outlive the export, but where
//   the made file needs a name (Windows) a process killed before the export
//   ends leaves it (workbook_scratch.hpp).
// - a sheet of chosen events says so in its first row's note: "selection:
//   12 of 92 events: ..." (chosen_entries.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "export/formats/writer/format_row.hpp"
#include "export/formats/writer/output_outcome.hpp"
#include "export/formats/writer/output_writer.hpp"
#include "export/walk/export_result.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

// A sheet's rows, the two title rows included.
inline constexpr std::uint32_t kSheetRows = 1'048'576;
// A record of at most this many events gets a line chart of its values.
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

// The workbook's own option, -O layout=one-sheet: every record on one long
// sheet, however few (a sheet each otherwise, up to kSheetPerRecordLimit).
inline constexpr std::array<std::string_view, 2> kLayoutValues{"auto", "one-sheet"};
inline constexpr std::array kWorkbookOptions{FormatOption{
    .name = "layout",
    .help = "one-sheet puts every record on one Events sheet",
    .fallback = "auto",
    .values = kLayoutValues,
}};

struct WorkbookOptions {
  std::uint32_t sheetRows = kSheetRows;  // fewer in tests, to reach a second sheet
  std::uint32_t chartedEvents = kChartedEvents;
  // How many records will be added, where that is known (Save All): more than
  // sheetPerRecordLimit go on one long sheet.
  std::size_t records = 0;
  std::size_t sheetPerRecordLimit = kSheetPerRecordLimit;
  // Every record on one long sheet, however few.
  bool oneSheet = false;
  // Where the scratch files go; empty: the temporary folder (TMPDIR, else
  // /tmp; on Windows the system's).
  std::filesystem::path scratchFolder;
  // Make the file in a child process, which a stop ends (where there is fork);
  // false: in this process, which nothing stops.
  bool makeInChild = true;
  // The records of several recordings (see WriterOptions::recordings).
  bool recordings = false;
  // The thresholds and shifts the Statistics sheet counts by, which outlive
  // the workbook; none: the defaults.
  const StatisticsOptions* statistics = nullptr;
  // Only these entries of each record (WriterOptions::choice): its first
  // row's note says so ("selection: 12 of 92 events: ...").
  const EntryChoice* choice = nullptr;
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
  // the rows, does not: the workbook is made of the rows written, unless the
  // front end has given the operation up (Progress::Abandoned): nobody would
  // see it, and it is given up the same way.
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

// The workbook's row of the table of formats (output_format.hpp).
inline constexpr OutputFormat kWorkbookFormat{
    .name = "xlsx",
    .summary = "a workbook of numbers and date-times, a sheet per record",
    .called = "an .xlsx workbook",
    .title = "Excel workbook",
    .extension = "xlsx",
    .ending = ".xlsx",
    .backup = BackupRule::AfterName,
    .pickedByExtension = true,
    .datedTimes = true,
    .allInOneFile = true,
    .allRecords = "One Excel workbook, a sheet per record",
    .stopped = " events; the output is partial: the workbook holds their rows",
    .madeBeforeWritten = "the workbook is made in full before it is written",
    .finishing = "Finishing the workbook (rows written so far)…",
    .built = WorkbookBuilt,
    .make = MakeWorkbookWriter,
    .options = kWorkbookOptions,
};

}  // namespace korvan
