#include "export/formats/workbook/workbook.hpp"

#include <xlsxwriter.h>

#ifdef _WIN32
#include <cstdio>
#else
#include <sys/resource.h>
#endif

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/formats/workbook/spreadsheet_days.hpp"
#include "export/formats/workbook/statistics_sheet.hpp"
#include "export/formats/workbook/workbook_calls.hpp"
#include "export/formats/workbook/workbook_making.hpp"
#include "export/formats/workbook/workbook_scratch.hpp"
#include "export/statistics/record_statistics.hpp"
#include "export/text/stamp_text.hpp"
#include "export/walk/chosen_entries.hpp"
#include "export/walk/event_time.hpp"
#include "export/walk/record_walk.hpp"
#include "export/walk/walk_pair.hpp"
#include "files/path_text.hpp"
#include "recording/display_text.hpp"
#include "recording/header_decoder.hpp"
#include "recording/page_buffer.hpp"

namespace korvan {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kTitleRows = 2;
constexpr int kListNumberDigits = 5;
constexpr std::string_view kIndexName = "Records";
constexpr std::string_view kEventsName = "Events";

// Column widths in characters.
constexpr double kEventWidth = 11;
constexpr double kDateTimeWidth = 20;
constexpr double kTimeOfDayWidth = 10;
constexpr double kValueWidth = 16;
constexpr double kStateWidth = 13;
constexpr double kTimeStateWidth = 18;  // wider text runs on into the empty Note
constexpr double kNoteWidth = 26;
constexpr double kModeWidth = 19;
constexpr double kUnitWidth = 9;
constexpr double kSummaryWidth = 120;

// The longest text of a number that a value column shows whole: a longer one
// is shown with an exponent, where a spreadsheet would show ### instead.
constexpr std::size_t kValueChars = 15;

constexpr lxw_color_t kOverflowFill = 0xFFC7CE;  // light red

// The chart beside the columns, larger than the default: large on the screen,
// and printed, one page wide, beside the first rows at about two thirds.
constexpr double kChartScale = 1.25;

// The links a sheet may hold; past them the text stands alone.
constexpr std::size_t kLinksPerSheet = 65'530;

// How often, in rows, a sheet's scratch file is checked for a failed write
// (the library does not look): a full disk ends the export soon.
constexpr std::uint32_t kCheckEveryRows = 1U << 16;

// By ColumnValue::State: Number, Overflow, Infinite, None. A number has no word.
constexpr std::array<const char*, 4> kStateWords{nullptr, "overflow", "infinite", "none"};

// The CSV's decimals, by Notation: Integer, Fixed, Exponent.
constexpr std::array<const char*, 3> kValueFormats{"0", "0.000", "0.000E+00"};

constexpr std::string_view kUnknownModeNote = "unknown sensor mode: no values written";

constexpr std::array<double, kValueChars + 1> kPowersOfTen = [] {
  std::array<double, kValueChars + 1> powers{};
  double p = 1;
  for (double& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

// Whether a value shown with the notation's fixed decimals fits its column.
bool FitsFixed(double value, Notation notation) {
  if (notation == Notation::Exponent) return true;
  const bool fixed = notation == Notation::Fixed;
  const std::size_t decimals = fixed ? 4 : 0;  // ".000"
  const std::size_t digits = kValueChars - decimals - (value < 0 ? 1 : 0);
  // Less what rounds up to one more digit (99999.9996 shows as 100000.000).
  return std::abs(value) < kPowersOfTen[digits] - (fixed ? 0.0005 : 0.5);
}

std::string ColumnTitle(const ValueColumns& columns, std::size_t c) {
  return std::string(columns.name(c)) + " (" + std::string(columns.unit) + ")";
}

std::string EventsOf(std::uint32_t done, std::uint32_t count) {
  return std::to_string(done) + " of " + std::to_string(count) + " events";
}

// What the record's first row says of what is missing, known before its
// first entry: entries cut short by the end of the file, or an unknown mode;
// and of a sheet of chosen events, that it holds a selection.
std::string FirstRowNote(const WalkedRecord& record, const EntryChoice* choice) {
  if (!record.columns) return std::string(kUnknownModeNote);
  std::string note;
  if (record.entriesPresent < record.EventCount) {
    note = "cut short: " + EventsOf(record.entriesPresent, record.EventCount);
  }
  if (choice != nullptr) {
    if (!note.empty()) note += "; ";
    note += SelectionNote(*choice, record.entriesPresent);
  }
  return note;
}

// What the index says of what is missing once the record is walked.
std::string IndexNote(const ExportResult& result, bool unknownMode) {
  if (unknownMode) return std::string(kUnknownModeNote);
  switch (result.status) {
    case ExportStatus::CutShort:
      return "cut short: " + EventsOf(result.entriesPresent, result.EventCount);
    case ExportStatus::Stopped:
      return "stopped after " + EventsOf(result.entriesDone, result.EventCount);
    case ExportStatus::ReadError:
      return "read error after " + EventsOf(result.entriesDone, result.EventCount);
    case ExportStatus::UnknownMode:
      return std::string(kUnknownModeNote);
    case ExportStatus::Complete:
    case ExportStatus::WriteError:
      break;
  }
  return {};
}

std::error_code XlsxError(lxw_error e) {
  return {static_cast<int>(e), xlsx::LibraryErrorCategory()};
}

// Each sheet keeps its scratch file open until the workbook is made: the soft
// limit of open files is raised to the hard one, for records long enough to
// need a sheet more.
void AllowOpenFiles() {
#ifdef _WIN32
  // The C runtime's own limit of open streams, 512 unless raised (2048 at most).
  ::_setmaxstdio(2048);
#else
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
#endif
}

// Landscape, one page wide, the title rows atop every page.
lxw_error PrintSetup(lxw_worksheet* sheet, lxw_row_t titleRows) {
  worksheet_set_landscape(sheet);
  worksheet_fit_to_pages(sheet, 1, 0);
  return worksheet_repeat_rows(sheet, 0, titleRows - 1);
}

}  // namespace

WorkbookLayout LayoutOf(const WorkbookOptions& options) {
  return options.oneSheet || options.records > options.sheetPerRecordLimit
             ? WorkbookLayout::OneSheet
             : WorkbookLayout::SheetPerRecord;
}

std::string SheetName(std::int32_t listNumber, std::string_view modeName, std::uint32_t sheet) {
  std::string name = std::to_string(listNumber);
  if (name.size() < kListNumberDigits) name.insert(0, kListNumberDigits - name.size(), '0');
  name += ' ';
  name += modeName;
  if (sheet > 1) name += " (" + std::to_string(sheet) + ")";
  return name;
}

// The workbook being made: libxlsxwriter's, its formats, its scratch file, its
// index and the long sheet of the one-sheet layout.
struct Workbook::Book {
  WorkbookOptions options;
  WorkbookLayout layout;
  std::unique_ptr<xlsx::ScratchFile> scratch;  // the made file, before it is copied out
  std::string tmpdir;                          // the temporary folder, as the library takes it
  lxw_workbook* workbook = nullptr;
  std::error_code error;               // the first failure; nothing more is added after it
  std::vector<lxw_worksheet*> sheets;  // every sheet, whose scratch file is checked

  lxw_format* title = nullptr;
  lxw_format* event = nullptr;
  lxw_format* dateTime = nullptr;
  lxw_format* timeOfDay = nullptr;  // a time without a calendar date
  std::array<lxw_format*, 3> value{};
  std::array<lxw_format*, 3> overflowValue{};
  lxw_format* overflowState = nullptr;

  lxw_worksheet* index = nullptr;
  lxw_row_t indexRow = 1;
  std::size_t indexLinks = 0;
  // With the index, the statistics of every record, a row each as it is added,
  // counted on the walk that writes its sheets.
  lxw_worksheet* statisticsSheet = nullptr;
  std::unique_ptr<StatisticsSheet> statistics;
  std::unique_ptr<StatisticsWalk> counted;
  // Of a workbook of several recordings: their summary, at the sheet's end.
  std::optional<PlantSummaryBuilder> plant;
  // Of a workbook of several recordings: the one whose records are added.
  std::string recording;
  std::string sheetPrefix;  // "R2 "
  std::uint32_t recordings = 0;

  // The one-sheet layout's current sheet of events, how many there are, and
  // its next row.
  lxw_worksheet* events = nullptr;
  std::uint32_t eventSheets = 0;
  lxw_row_t eventsRow = 0;

  Book(bool withIndex, const WorkbookOptions& o) : options(o), layout(LayoutOf(o)) {
    const fs::path folder =
        options.scratchFolder.empty() ? xlsx::TemporaryFolder() : options.scratchFolder;
    scratch = xlsx::ScratchFile::Make(folder, error);
    if (scratch == nullptr) return;
    AllowOpenFiles();
    lxw_workbook_options lxw{};
    lxw.constant_memory = LXW_TRUE;
    // As UTF-8, the Windows build's code page for the C runtime's names too.
    tmpdir = Utf8Text(scratch->folder());
    lxw.tmpdir = tmpdir.data();
    // The workbook of a whole recording of hundreds of millions of events
    // passes the 4 GB of a plain zip file; ZIP64 keeps it readable.
    lxw.use_zip64 = LXW_TRUE;
    {
      const xlsx::CaughtStderr quiet;
      workbook = workbook_new_opt(scratch->name().c_str(), &lxw);
    }
    if (workbook == nullptr) {
      error = XlsxError(LXW_ERROR_MEMORY_MALLOC_FAILED);
      return;
    }
    MakeFormats();
    if (withIndex || layout == WorkbookLayout::OneSheet) BeginIndex();
    if (withIndex) BeginStatistics();
  }

  ~Book() {
    if (workbook != nullptr) {
      const xlsx::CaughtStderr quiet;
      lxw_workbook_free(workbook);
    }
  }

  lxw_format* Format(const char* numberFormat, bool overflow = false) {
    lxw_format* f = workbook_add_format(workbook);
    if (numberFormat != nullptr) format_set_num_format(f, numberFormat);
    if (overflow) format_set_bg_color(f, kOverflowFill);
    return f;
  }

  void MakeFormats() {
    const xlsx::CaughtStderr quiet;
    title = Format(nullptr);
    format_set_bold(title);
    event = Format("0");
    dateTime = Format("yyyy-mm-dd hh:mm:ss");
    timeOfDay = Format("hh:mm:ss");
    for (std::size_t n = 0; n < kValueFormats.size(); ++n) {
      value[n] = Format(kValueFormats[n]);
      overflowValue[n] = Format(kValueFormats[n], true);
    }
    // One object per distinct format: libxlsxwriter remembers its index only
    // in the first object of a format, and looks every other one up anew for
    // each cell (an integer value's "0" is the event number's).
    value[static_cast<std::size_t>(Notation::Integer)] = event;
    overflowState = Format(nullptr, true);
  }

  // A failure of the temporary folder: its name with the reason.
  std::error_code ScratchError(int errorNumber) const {
    return xlsx::ScratchReason(scratch->parent(), errorNumber != 0 ? errorNumber : EIO);
  }

  void Fail(const std::error_code& e) {
    if (!error) error = e;
  }

  bool Check(lxw_error e) {
    if (e != LXW_NO_ERROR) Fail(XlsxError(e));
    return e == LXW_NO_ERROR;
  }

  // A new sheet, set up for printing with titleRows atop each page; nullptr
  // with the reason kept when it cannot be made.
  lxw_worksheet* AddSheet(const std::string& name, lxw_row_t titleRows) {
    lxw_worksheet* sheet = nullptr;
    int errorNumber = 0;
    {
      const xlsx::CaughtStderr quiet;
      errno = 0;
      sheet = workbook_add_worksheet(workbook, name.c_str());
      errorNumber = errno;
    }
    if (sheet == nullptr) {
      // Its scratch file could not be made (no more open files, a full disk).
      Fail(errorNumber != 0 ? ScratchError(errorNumber) : XlsxError(LXW_ERROR_CREATING_TMPFILE));
      return nullptr;
    }
    sheets.push_back(sheet);
    Check(PrintSetup(sheet, titleRows));
    return sheet;
  }

  // Whether the rows written to the sheet's scratch file so far reached it.
  bool CheckScratch(lxw_worksheet* sheet) {
    std::FILE* file = sheet->optimize_tmpfile;
    if (file == nullptr || std::ferror(file) == 0) return true;
    errno = 0;
    std::fflush(file);  // the failed write again, for its reason
    Fail(ScratchError(errno));
    return false;
  }

  // Every sheet's rows in its scratch file, before the workbook is made of them.
  bool FlushScratch() {
    for (lxw_worksheet* sheet : sheets) {
      std::FILE* file = sheet->optimize_tmpfile;
      if (file == nullptr) continue;
      errno = 0;
      if (std::fflush(file) != 0 || std::ferror(file) != 0) {
        Fail(ScratchError(errno));
        return false;
      }
    }
    return true;
  }

  void BeginIndex() {
    index = AddSheet(std::string(kIndexName), 1);
    if (index == nullptr) return;
    const bool oneSheet = layout == WorkbookLayout::OneSheet;
    const std::array<const char*, 6> titles{"Record", "Sheet", oneSheet ? "First row" : "Sheets",
                                            "Events", "Note",  "Summary line"};
    for (std::size_t c = 0; c < titles.size(); ++c) {
      Check(worksheet_write_string(index, 0, static_cast<lxw_col_t>(c), titles[c], title));
    }
    if (options.recordings) Check(worksheet_write_string(index, 0, 6, "Recording", title));
    worksheet_freeze_panes(index, 1, 0);
    worksheet_set_column(index, 0, 0, kEventWidth, nullptr);
    worksheet_set_column(index, 1, 1, kDateTimeWidth, nullptr);
    worksheet_set_column(index, 2, 3, kEventWidth, nullptr);
    worksheet_set_column(index, 4, 4, kNoteWidth, nullptr);
    worksheet_set_column(index, 5, 5, kSummaryWidth, nullptr);
    if (options.recordings) worksheet_set_column(index, 6, 6, kDateTimeWidth, nullptr);
  }

  void BeginStatistics() {
    statisticsSheet = AddSheet(std::string(kStatisticsSheetName), 1);
    if (statisticsSheet == nullptr) return;
    const SheetFormats formats{title, event, dateTime, timeOfDay, value, overflowValue};
    static const StatisticsOptions kDefaults;
    const StatisticsOptions& asked =
        options.statistics != nullptr ? *options.statistics : kDefaults;
    statistics = std::make_unique<StatisticsSheet>(workbook, statisticsSheet, formats,
                                                   options.recordings, asked);
    counted = std::make_unique<StatisticsWalk>(asked);
    if (options.recordings) plant.emplace(asked);
  }

  // The record's row of statistics, and whether the sheet's scratch file took
  // the rows so far.
  void AddStatistics(const RecordStatistics& stats, const std::string& sheet) {
    if (statistics == nullptr || error) return;
    statistics->Add(stats, recording, sheet);
    if (plant) plant->Add(recording, stats);
    if (const std::error_code written = statistics->error()) Fail(written);
    CheckScratch(statisticsSheet);
  }

  // The index's line of a record: its number, the sheet and the row it begins
  // at, its sheets (or its first row) and events, what is missing, and its
  // summary line; the sheet's name and the summary line link to its first row.
  struct IndexLine {
    std::int32_t listNumber = 0;
    std::string sheet;
    lxw_row_t row = 0;        // from 0
    std::uint32_t third = 0;  // the record's sheets, or its first row from 1
    std::uint32_t events = 0;
    std::string note;
    std::string summary;
  };

  void AddToIndex(const IndexLine& line) {
    if (index == nullptr || error) return;
    const lxw_row_t row = indexRow++;
    const std::string link = "internal:'" + line.sheet + "'!A" + std::to_string(line.row + 1);
    Check(worksheet_write_number(index, row, 0, line.listNumber, event));
    Link(row, 1, link, line.sheet);
    Check(worksheet_write_number(index, row, 2, line.third, event));
    Check(worksheet_write_number(index, row, 3, line.events, event));
    if (!line.note.empty())
      Check(worksheet_write_string(index, row, 4, line.note.c_str(), nullptr));
    Link(row, 5, link, line.summary);
    if (options.recordings)
      Check(worksheet_write_string(index, row, 6, recording.c_str(), nullptr));
  }

  void Link(lxw_row_t row, lxw_col_t col, const std::string& link, const std::string& text) {
    if (indexLinks < kLinksPerSheet) {
      ++indexLinks;
      lxw_error linked = LXW_NO_ERROR;
      {
        const xlsx::CaughtStderr quiet;
        linked =
            worksheet_write_url_opt(index, row, col, link.c_str(), nullptr, text.c_str(), nullptr);
      }
      if (linked == LXW_NO_ERROR) return;
    }
    Check(worksheet_write_string(index, row, col, text.c_str(), nullptr));
  }
};

namespace {

// A record's cells in either layout: its values with their formats and its
// events' times.
class RecordCells {
 public:
  explicit RecordCells(Workbook::Book& book) : book_(book) {}

  void Begin(const WalkedRecord& record) {
    if (!record.columns) return;
    columns_ = &*record.columns;
    count_ = columns_->count();
    notation_ = columns_->notation;
    const auto n = static_cast<std::size_t>(notation_);
    valueFormat_ = book_.value[n];
    overflowFormat_ = book_.overflowValue[n];
    const auto e = static_cast<std::size_t>(Notation::Exponent);
    exponentFormat_ = book_.value[e];
    overflowExponentFormat_ = book_.overflowValue[e];
    clock_.emplace(record.header);
    if (record.date) {
      firstDay_ = (std::chrono::sys_days(*record.date) - kSpreadsheetEpoch).count();
      lastDay_ = (kLastDay - std::chrono::sys_days(*record.date)).count();
      timeFormat_ = book_.dateTime;
    } else {
      timeFormat_ = book_.timeOfDay;
    }
  }

  const ValueColumns* columns() const { return columns_; }
  std::size_t count() const { return count_; }
  bool dated() const { return firstDay_.has_value(); }
  // The number format of the values' axis: the notation's, or an exponent
  // where a value needed one.
  const char* AxisFormat() const {
    return kValueFormats[static_cast<std::size_t>(widened_ ? Notation::Exponent : notation_)];
  }

  // The event's time at col: a date-time, or without a calendar date the days
  // past the first midnight shown as the time of day. A time stamp that is no
  // time of day leaves it empty, and stateCol says so with the CSV's text of
  // the stamp; so does a day past 9999-12-31.
  lxw_error WriteTime(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, lxw_col_t stateCol,
                      const WalkEntry& e) {
    const EventTime time = clock_->Next(e.seconds(), e.minutes(), e.hours());
    const std::int64_t days = time.seconds / kSecondsPerDay;
    const std::int64_t secondsOfDay = time.seconds % kSecondsPerDay;
    if (time.valid && (!firstDay_ || days <= lastDay_)) {
      return worksheet_write_number(sheet, row, col,
                                    SpreadsheetDays(firstDay_.value_or(0) + days, secondsOfDay),
                                    timeFormat_);
    }
    std::string state = time.valid ? "after 9999-12-31: " : "no time of day: ";
    state += StampText(e.seconds(), e.minutes(), e.hours());
    return worksheet_write_string(sheet, row, stateCol, state.c_str(), nullptr);
  }

  // An entry not written: the clock steps over it all the same.
  void PassTime(const WalkEntry& e) { clock_->Next(e.seconds(), e.minutes(), e.hours()); }

  // The values and their states, from col on; the first error of the writes.
  lxw_error WriteValues(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const WalkEntry& e) {
    lxw_error failed = LXW_NO_ERROR;
    const auto keep = [&failed](lxw_error written) {
      if (failed == LXW_NO_ERROR) failed = written;
    };
    for (std::size_t c = 0; c < count_; ++c, col += 2) {
      const ColumnValue v = e.Value(c);
      switch (v.state) {
        case ColumnValue::State::Number: {
          const bool fits = FitsFixed(v.value, notation_);
          widened_ = widened_ || !fits;
          keep(worksheet_write_number(sheet, row, col, v.value,
                                      fits ? valueFormat_ : exponentFormat_));
          break;
        }
        case ColumnValue::State::Overflow: {
          const bool fits = FitsFixed(v.value, notation_);
          widened_ = widened_ || !fits;
          keep(worksheet_write_number(sheet, row, col, v.value,
                                      fits ? overflowFormat_ : overflowExponentFormat_));
          keep(worksheet_write_string(sheet, row, col + 1, "overflow", book_.overflowState));
          break;
        }
        case ColumnValue::State::Infinite:
        case ColumnValue::State::None:
          keep(worksheet_write_string(sheet, row, col + 1,
                                      kStateWords[static_cast<std::size_t>(v.state)], nullptr));
          break;
      }
    }
    return failed;
  }

 private:
  static constexpr std::chrono::sys_days kSpreadsheetEpoch =
      std::chrono::year(1899) / std::chrono::December / 30;
  static constexpr std::chrono::sys_days kLastDay =
      std::chrono::year(9999) / std::chrono::December / 31;

  Workbook::Book& book_;
  const ValueColumns* columns_ = nullptr;
  std::size_t count_ = 0;
  Notation notation_ = Notation::Fixed;
  lxw_format* valueFormat_ = nullptr;
  lxw_format* overflowFormat_ = nullptr;
  lxw_format* exponentFormat_ = nullptr;
  lxw_format* overflowExponentFormat_ = nullptr;
  lxw_format* timeFormat_ = nullptr;
  std::optional<EventClock> clock_;
  std::optional<std::int64_t> firstDay_;  // the start date, in spreadsheet days
  std::int64_t lastDay_ = 0;              // days from the start date to 9999-12-31
  bool widened_ = false;                  // a value was shown with an exponent
};

// What every record's walk gives the index.
struct SheetFacts {
  std::int32_t listNumber = 0;
  std::string modeName;
  std::string summary;  // UTF-8
  bool begun = false;   // the header was read
  bool unknownMode = false;
  std::uint32_t events = 0;  // rows written
};

void BeginFacts(SheetFacts& facts, const WalkedRecord& record) {
  facts.listNumber = record.listed.listNumber;
  facts.modeName = std::string(record.modeName());
  // The line as the list shows it: numbered by its list line (the walk's own
  // is numbered as the CSV's title copies it).
  facts.summary = DisplayUtf8(ListText(DecodeHeader(record.header, facts.listNumber - 1).line));
  facts.unknownMode = !record.columns;
  facts.begun = true;
}

// One record's sheets (the sheet-per-record layout), as a consumer of the
// record walk: Event, Time, the values and their states, Time state, Note.
class RecordSheets {
 public:
  explicit RecordSheets(Workbook::Book& book) : book_(book), cells_(book) {}

  bool Begin(const WalkedRecord& record) {
    BeginFacts(facts_, record);
    cells_.Begin(record);
    timeStateCol_ = static_cast<lxw_col_t>(2 + 2 * cells_.count());
    noteCol_ = timeStateCol_ + 1;
    for (std::size_t c = 0; c < cells_.count(); ++c) {
      titles_.push_back(ColumnTitle(*cells_.columns(), c));
    }
    if (!OpenSheet()) return false;
    // The first row's note, beside its first event if it has one.
    const std::string note = FirstRowNote(record, book_.options.choice);
    if (!note.empty()) {
      const bool known = cells_.columns() != nullptr;
      book_.Check(worksheet_write_string(sheet_, known ? kTitleRows : 1, known ? noteCol_ : 0,
                                         note.c_str(), nullptr));
    }
    return !book_.error;
  }

  void Pass(const WalkEntry& e) { cells_.PassTime(e); }

  bool Take(const WalkEntry& e) {
    if (row_ == book_.options.sheetRows && !OpenSheet()) return false;
    const lxw_row_t row = row_++;
    lxw_worksheet* s = sheet_;
    lxw_error failed = worksheet_write_number(s, row, 0, e.index() + 1.0, book_.event);
    const lxw_error time = cells_.WriteTime(s, row, 1, timeStateCol_, e);
    const lxw_error values = cells_.WriteValues(s, row, 2, e);
    if (failed == LXW_NO_ERROR) failed = time != LXW_NO_ERROR ? time : values;
    ++facts_.events;
    if ((row & (kCheckEveryRows - 1)) == 0 && !book_.CheckScratch(s)) return false;
    return book_.Check(failed);
  }

  bool End() {
    if (cells_.columns() != nullptr && sheets_ == 1 && facts_.events > 0 &&
        facts_.events <= book_.options.chartedEvents) {
      AddChart();
    }
    return !book_.error;
  }

  std::error_code OutputError() const { return book_.error; }
  bool begun() const { return facts_.begun; }

  Workbook::Book::IndexLine Line(const ExportResult& result) const {
    return {facts_.listNumber, SheetOf(1),    0,
            sheets_,           facts_.events, IndexNote(result, facts_.unknownMode),
            facts_.summary};
  }

 private:
  // The record's sheet `n` (from 1), named after its recording among several.
  std::string SheetOf(std::uint32_t n) const {
    return book_.sheetPrefix + SheetName(facts_.listNumber, facts_.modeName, n);
  }

  // The next sheet of the record, its two title rows written.
  bool OpenSheet() {
    if (sheet_ != nullptr && !book_.CheckScratch(sheet_)) return false;
    sheet_ = book_.AddSheet(SheetOf(++sheets_), kTitleRows);
    if (sheet_ == nullptr) return false;
    book_.Check(worksheet_write_string(sheet_, 0, 0, facts_.summary.c_str(), nullptr));
    row_ = 1;
    const ValueColumns* columns = cells_.columns();
    if (columns == nullptr) return !book_.error;  // an unknown mode: the summary line alone
    book_.Check(worksheet_write_string(sheet_, 1, 0, "Event", book_.title));
    book_.Check(worksheet_write_string(sheet_, 1, 1, "Time", book_.title));
    for (std::size_t c = 0; c < cells_.count(); ++c) {
      const auto col = static_cast<lxw_col_t>(2 + 2 * c);
      const std::string state = std::string(columns->name(c)) + " state";
      book_.Check(worksheet_write_string(sheet_, 1, col, titles_[c].c_str(), book_.title));
      book_.Check(worksheet_write_string(sheet_, 1, col + 1, state.c_str(), book_.title));
      worksheet_set_column(sheet_, col, col, kValueWidth, nullptr);
      worksheet_set_column(sheet_, col + 1, col + 1, kStateWidth, nullptr);
    }
    book_.Check(worksheet_write_string(sheet_, 1, timeStateCol_, "Time state", book_.title));
    book_.Check(worksheet_write_string(sheet_, 1, noteCol_, "Note", book_.title));
    worksheet_set_column(sheet_, 0, 0, kEventWidth, nullptr);
    worksheet_set_column(sheet_, 1, 1, cells_.dated() ? kDateTimeWidth : kTimeOfDayWidth, nullptr);
    worksheet_set_column(sheet_, timeStateCol_, timeStateCol_, kTimeStateWidth, nullptr);
    worksheet_set_column(sheet_, noteCol_, noteCol_, kNoteWidth, nullptr);
    worksheet_freeze_panes(sheet_, kTitleRows, 0);
    row_ = kTitleRows;
    return !book_.error;
  }

  // The values over time, a line per column, the time across.
  void AddChart() {
    const ValueColumns& columns = *cells_.columns();
    const xlsx::CaughtStderr quiet;
    lxw_chart* chart = workbook_add_chart(book_.workbook, LXW_CHART_SCATTER_STRAIGHT);
    if (chart == nullptr) return;
    const std::string sheet = SheetOf(1);
    const lxw_row_t last = kTitleRows + facts_.events - 1;
    for (std::size_t c = 0; c < cells_.count(); ++c) {
      lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
      const auto col = static_cast<lxw_col_t>(2 + 2 * c);
      chart_series_set_categories(series, sheet.c_str(), kTitleRows, 1, last, 1);
      chart_series_set_values(series, sheet.c_str(), kTitleRows, col, last, col);
      chart_series_set_name(series, std::string(columns.name(c)).c_str());
    }
    const std::string title = facts_.modeName + " (" + std::string(columns.unit) + ")";
    chart_title_set_name(chart, title.c_str());
    chart_axis_set_name(chart->x_axis, "Time");
    chart_axis_set_num_format(chart->x_axis, cells_.dated() ? "yyyy-mm-dd hh:mm" : "hh:mm");
    chart_axis_set_name(chart->y_axis, std::string(columns.unit).c_str());
    chart_axis_set_num_format(chart->y_axis, cells_.AxisFormat());
    chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
    lxw_chart_options place{};
    place.x_scale = kChartScale;
    place.y_scale = kChartScale;
    const auto besideColumns = static_cast<lxw_col_t>(noteCol_ + 2);
    book_.Check(worksheet_insert_chart_opt(sheet_, kTitleRows, besideColumns, chart, &place));
  }

  Workbook::Book& book_;
  RecordCells cells_;
  SheetFacts facts_;
  std::vector<std::string> titles_;
  lxw_col_t timeStateCol_ = 0;
  lxw_col_t noteCol_ = 0;
  lxw_worksheet* sheet_ = nullptr;
  std::uint32_t sheets_ = 0;
  lxw_row_t row_ = 0;
};

// The one long sheet's columns.
namespace events {
constexpr lxw_col_t kRecord = 0;
constexpr lxw_col_t kMode = 1;
constexpr lxw_col_t kEvent = 2;
constexpr lxw_col_t kTime = 3;
constexpr lxw_col_t kFirstValue = 4;  // the value or peak, its state, the average, its state
constexpr lxw_col_t kUnit = 8;
constexpr lxw_col_t kTimeState = 9;
constexpr lxw_col_t kNote = 10;
constexpr lxw_col_t kRecording = 11;  // a workbook of several recordings' records
constexpr std::array<const char*, 11> kTitles{
    "Record",  "Mode",          "Event", "Time",       "Value or peak", "Value or peak state",
    "Average", "Average state", "Unit",  "Time state", "Note"};
constexpr std::string_view kCaption =
    "Every record's events in list order; the sheet Records links each record to its first row";
}  // namespace events

// One record's rows on the long sheet of every record's events (the one-sheet
// layout), as a consumer of the record walk. Its first row carries its note;
// a record without events still has that row.
class RecordRows {
 public:
  explicit RecordRows(Workbook::Book& book) : book_(book), cells_(book) {}

  bool Begin(const WalkedRecord& record) {
    BeginFacts(facts_, record);
    cells_.Begin(record);
    note_ = FirstRowNote(record, book_.options.choice);
    if (!Room()) return false;
    firstSheet_ = EventsSheetName(book_.eventSheets);
    firstRow_ = book_.eventsRow;
    return true;
  }

  void Pass(const WalkEntry& e) { cells_.PassTime(e); }

  bool Take(const WalkEntry& e) {
    if (!Room()) return false;
    const lxw_row_t row = book_.eventsRow++;
    lxw_worksheet* s = book_.events;
    lxw_error failed = WriteRecord(row);
    const auto keep = [&failed](lxw_error written) {
      if (failed == LXW_NO_ERROR) failed = written;
    };
    keep(worksheet_write_number(s, row, events::kEvent, e.index() + 1.0, book_.event));
    keep(cells_.WriteTime(s, row, events::kTime, events::kTimeState, e));
    keep(cells_.WriteValues(s, row, events::kFirstValue, e));
    ++facts_.events;
    if ((row & (kCheckEveryRows - 1)) == 0 && !book_.CheckScratch(s)) return false;
    return book_.Check(failed);
  }

  bool End() {
    if (facts_.events == 0) {
      book_.Check(WriteRecord(book_.eventsRow++));
    }
    return !book_.error;
  }

  std::error_code OutputError() const { return book_.error; }
  bool begun() const { return facts_.begun; }

  Workbook::Book::IndexLine Line(const ExportResult& result) const {
    return {facts_.listNumber, firstSheet_,
            firstRow_,         static_cast<std::uint32_t>(firstRow_ + 1),
            facts_.events,     IndexNote(result, facts_.unknownMode),
            facts_.summary};
  }

 private:
  static std::string EventsSheetName(std::uint32_t sheet) {
    std::string name(kEventsName);
    if (sheet > 1) name += " (" + std::to_string(sheet) + ")";
    return name;
  }

  // The record's number, mode and unit in each of its rows; its first row's
  // note.
  lxw_error WriteRecord(lxw_row_t row) {
    lxw_worksheet* s = book_.events;
    lxw_error failed =
        worksheet_write_number(s, row, events::kRecord, facts_.listNumber, book_.event);
    const auto keep = [&failed](lxw_error written) {
      if (failed == LXW_NO_ERROR) failed = written;
    };
    keep(worksheet_write_string(s, row, events::kMode, facts_.modeName.c_str(), nullptr));
    if (cells_.columns() != nullptr) {
      keep(worksheet_write_string(s, row, events::kUnit,
                                  std::string(cells_.columns()->unit).c_str(), nullptr));
    }
    if (row == firstRow_ && !note_.empty()) {
      keep(worksheet_write_string(s, row, events::kNote, note_.c_str(), nullptr));
    }
    if (book_.options.recordings) {
      keep(worksheet_write_string(s, row, events::kRecording, book_.recording.c_str(), nullptr));
    }
    return failed;
  }

  // A row free on the current sheet of events, opening the next one where it
  // is full.
  bool Room() {
    if (book_.events != nullptr && book_.eventsRow < book_.options.sheetRows) return true;
    if (book_.events != nullptr && !book_.CheckScratch(book_.events)) return false;
    lxw_worksheet* s = book_.AddSheet(EventsSheetName(++book_.eventSheets), kTitleRows);
    book_.events = s;
    if (s == nullptr) return false;
    book_.Check(worksheet_write_string(s, 0, 0, std::string(events::kCaption).c_str(), nullptr));
    for (std::size_t c = 0; c < events::kTitles.size(); ++c) {
      book_.Check(
          worksheet_write_string(s, 1, static_cast<lxw_col_t>(c), events::kTitles[c], book_.title));
    }
    worksheet_set_column(s, events::kRecord, events::kRecord, kEventWidth, nullptr);
    worksheet_set_column(s, events::kMode, events::kMode, kModeWidth, nullptr);
    worksheet_set_column(s, events::kEvent, events::kEvent, kEventWidth, nullptr);
    worksheet_set_column(s, events::kTime, events::kTime, kDateTimeWidth, nullptr);
    for (lxw_col_t c = events::kFirstValue; c < events::kUnit; c += 2) {
      worksheet_set_column(s, c, c, kValueWidth, nullptr);
      worksheet_set_column(s, c + 1, c + 1, kStateWidth + 6, nullptr);
    }
    worksheet_set_column(s, events::kUnit, events::kUnit, kUnitWidth, nullptr);
    worksheet_set_column(s, events::kTimeState, events::kTimeState, kTimeStateWidth, nullptr);
    worksheet_set_column(s, events::kNote, events::kNote, kNoteWidth, nullptr);
    if (book_.options.recordings) {
      book_.Check(worksheet_write_string(s, 1, events::kRecording, "Recording", book_.title));
      worksheet_set_column(s, events::kRecording, events::kRecording, kDateTimeWidth, nullptr);
    }
    worksheet_freeze_panes(s, kTitleRows, 0);
    book_.eventsRow = kTitleRows;
    return !book_.error;
  }

  Workbook::Book& book_;
  RecordCells cells_;
  SheetFacts facts_;
  std::string note_;
  std::string firstSheet_;
  lxw_row_t firstRow_ = 0;
};

template <class Consumer>
ExportResult AddRecord(Workbook::Book& book, InputFile& recording, const ListedRecord& record,
                       Progress& progress) {
  Consumer consumer(book);
  ExportResult result;
  std::optional<RecordStatistics> statistics;
  if (book.options.choice != nullptr) {
    result = WalkChosen(recording, record, *book.options.choice, progress, consumer);
  } else if (book.counted == nullptr) {
    result = WalkRecord(recording, record, progress, consumer);
  } else {
    // The statistics sheet's row of the record, from the same walk.
    WalkPair both(consumer, *book.counted);
    result = WalkRecord(recording, record, progress, both);
    statistics = book.counted->Result(result);
  }
  // A record whose header could not be read has no rows, nor a line.
  if (consumer.begun() && result.status != ExportStatus::WriteError) {
    const Workbook::Book::IndexLine line = consumer.Line(result);
    book.AddToIndex(line);
    if (statistics && !statistics->modeName.empty()) book.AddStatistics(*statistics, line.sheet);
  }
  if (book.error && result.status != ExportStatus::WriteError) {
    result.status = ExportStatus::WriteError;
    result.error = book.error;
  }
  return result;
}

}  // namespace

Workbook::Workbook(bool withIndex, const WorkbookOptions& options)
    : book_(std::make_unique<Book>(withIndex, options)) {}

Workbook::~Workbook() = default;

ExportResult Workbook::Add(InputFile& recording, const ListedRecord& record, Progress& progress) {
  if (book_->error) {
    ExportResult failed;
    failed.status = ExportStatus::WriteError;
    failed.error = book_->error;
    return failed;
  }
  if (book_->layout == WorkbookLayout::OneSheet) {
    return AddRecord<RecordRows>(*book_, recording, record, progress);
  }
  return AddRecord<RecordSheets>(*book_, recording, record, progress);
}

void Workbook::BeginRecording(std::string_view name) {
  book_->recording = PrintableUtf8(name);
  // Listed in the summary even where it holds no records.
  if (book_->plant) book_->plant->Empty(book_->recording);
  // Appended piece by piece: GCC's -O3 takes a joined string for an overlap.
  book_->sheetPrefix.clear();
  book_->sheetPrefix += 'R';
  book_->sheetPrefix += std::to_string(++book_->recordings);
  book_->sheetPrefix += ' ';
}

bool Workbook::Finish(OutputFile& out, std::error_code& error) {
  NoProgress quiet;
  return Finish(out, error, quiet);
}

bool Workbook::Finish(OutputFile& out, std::error_code& error, Progress& progress) {
  Book& b = *book_;
  if (b.plant && b.statistics && !b.error) {
    b.statistics->AddSummary(b.plant->Finish());
    if (const std::error_code written = b.statistics->error()) b.Fail(written);
  }
  if (b.workbook == nullptr || b.error || !b.FlushScratch()) {
    error = b.error;
    return false;
  }
  // Nobody will see it (the window's application is ending): it is given up
  // rather than made of the rows written, and the file there before stays.
  if (progress.Abandoned()) {
    error = OutputOutcome::StoppedWhileMade;
    return false;
  }
  progress.MakingFile();
  const xlsx::Made made =
      xlsx::MakeWorkbook(std::exchange(b.workbook, nullptr), progress, b.options.makeInChild);
  if (made.stopped) {
    error = OutputOutcome::StoppedWhileMade;
    return false;
  }
  if (made.error) {
    error = made.error;
    return false;
  }
  if (made.closed != LXW_NO_ERROR) {
    // The files it makes and reads are all in the temporary folder.
    error = made.errorNumber != 0 ? b.ScratchError(made.errorNumber)
                                  : XlsxError(static_cast<lxw_error>(made.closed));
    return false;
  }
  std::unique_ptr<InputFile> file =
      LocalFileSystem().OpenRead(PathFromUtf8(b.scratch->name()), error);
  if (file == nullptr) return false;
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  PageBuffer piece(kPiece);
  for (std::int64_t at = 0; at < file->size();) {
    const std::int64_t n = file->ReadAt(at, piece.ForRead(at, kPiece));
    if (n <= 0) {
      error = file->LastError();
      if (!error) error = std::make_error_code(std::errc::io_error);
      return false;
    }
    const auto* bytes = reinterpret_cast<const char*>(piece.data() + PageBuffer::PageOffset(at));
    if (!out.Write({bytes, static_cast<std::size_t>(n)})) {
      error = out.LastError();
      return false;
    }
    at += n;
  }
  return true;
}

ExportResult ExportWorkbookRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                                  Progress& progress, const WorkbookOptions& options) {
  Workbook workbook(false, options);
  ExportResult result = workbook.Add(recording, record, progress);
  std::error_code error;
  if (!workbook.Finish(out, error, progress) && result.status != ExportStatus::WriteError) {
    result.status =
        error == OutputOutcome::StoppedWhileMade ? ExportStatus::Stopped : ExportStatus::WriteError;
    result.error = error;
  }
  return result;
}

namespace {

class WorkbookWriter final : public OutputWriter {
 public:
  WorkbookWriter(OutputFile& out, const WriterOptions& options)
      : out_(out), book_(options.allRecords, Options(options)) {}
  ExportResult Add(InputFile& recording, const ListedRecord& record, Progress& progress) override {
    return book_.Add(recording, record, progress);
  }
  void BeginRecording(std::string_view name) override { book_.BeginRecording(name); }
  bool Finish(Progress& progress, std::error_code& error) override {
    return book_.Finish(out_, error, progress);
  }

 private:
  // Past a few hundred records, or asked for, one long sheet of them all.
  static WorkbookOptions Options(const WriterOptions& writer) {
    WorkbookOptions options;
    options.records = writer.records;
    options.recordings = writer.recordings;
    options.choice = writer.choice;
    options.oneSheet = writer.ValueOf(kWorkbookOptions[0]) == "one-sheet";
    options.statistics = writer.statistics;
    return options;
  }

  OutputFile& out_;
  Workbook book_;
};

}  // namespace

bool WorkbookBuilt() {
  return true;
}

std::unique_ptr<OutputWriter> MakeWorkbookWriter(OutputFile& out, const WriterOptions& options) {
  return std::make_unique<WorkbookWriter>(out, options);
}

}  // namespace korvan
