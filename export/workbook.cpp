#include "export/workbook.hpp"

#include <sys/resource.h>
#include <xlsxwriter.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/event_line.hpp"
#include "export/event_time.hpp"
#include "export/record_walk.hpp"
#include "recording/display_text.hpp"
#include "recording/header_decoder.hpp"

namespace korvan {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kTitleRows = 2;
constexpr int kListNumberDigits = 5;
constexpr std::string_view kIndexName = "Records";

// Column widths in characters.
constexpr double kEventWidth = 11;
constexpr double kDateTimeWidth = 20;
constexpr double kTimeOfDayWidth = 10;
constexpr double kValueWidth = 16;
constexpr double kStateWidth = 13;
constexpr double kSummaryWidth = 120;

constexpr lxw_color_t kOverflowFill = 0xFFC7CE;  // light red

// The chart beside the columns, about twice the default size.
constexpr double kChartScale = 2.0;

// By ColumnValue::State: Number, Overflow, Infinite, None. A number has no word.
constexpr std::array<const char*, 4> kStateWords{nullptr, "overflow", "infinite", "none"};

// The CSV's decimals, by Notation: Integer, Fixed, Exponent.
constexpr std::array<const char*, 3> kValueFormats{"0", "0.000", "0.000E+00"};

class XlsxCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "xlsx"; }
  std::string message(int code) const override {
    return lxw_strerror(static_cast<lxw_error>(code));
  }
};

std::error_code XlsxError(lxw_error e) {
  return {static_cast<int>(e), WorkbookErrorCategory()};
}

// The reason of a failure that left errno set (a scratch file that could not be
// made), else libxlsxwriter's own.
std::error_code SystemOrXlsxError(lxw_error e, int errorNumber) {
  if (errorNumber != 0) return {errorNumber, std::generic_category()};
  return XlsxError(e);
}

// Every sheet keeps its scratch file open until the workbook is made: a
// workbook of many records needs more open files than a process may have by
// default, so the soft limit is raised to the hard one.
void AllowOpenFiles() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

std::string ColumnTitle(const ValueColumns& columns, std::size_t c) {
  return std::string(columns.name(c)) + " (" + std::string(columns.unit) + ")";
}

}  // namespace

const std::error_category& WorkbookErrorCategory() {
  static const XlsxCategory category;
  return category;
}

std::string SheetName(std::int32_t listNumber, std::string_view modeName, std::uint32_t sheet) {
  std::string name = std::to_string(listNumber);
  if (name.size() < kListNumberDigits) name.insert(0, kListNumberDigits - name.size(), '0');
  name += ' ';
  name += modeName;
  if (sheet > 1) name += " (" + std::to_string(sheet) + ")";
  return name;
}

double SpreadsheetDays(std::int64_t days, std::int64_t secondsOfDay) {
  // One division of whole seconds: the nearest double to the exact time, so
  // that no reader shows a second less.
  return static_cast<double>(days * kSecondsPerDay + secondsOfDay) / kSecondsPerDay;
}

// The workbook being made: libxlsxwriter's, its formats, its scratch folder.
struct Workbook::Book {
  WorkbookOptions options;
  fs::path scratch;
  // Removed at once with its files by a program that ends at once (a second interrupt).
  std::optional<ScratchFolderNote> scratchNote;
  std::string tmpdir;  // the scratch folder's name, as libxlsxwriter is given it
  fs::path file;       // the workbook libxlsxwriter makes, in the scratch folder
  lxw_workbook* workbook = nullptr;
  std::error_code error;  // the first failure; nothing more is added after it

  lxw_format* title = nullptr;
  lxw_format* event = nullptr;
  lxw_format* dateTime = nullptr;
  lxw_format* timeOfDay = nullptr;  // a time without a calendar date
  std::array<lxw_format*, 3> value{};
  std::array<lxw_format*, 3> overflowValue{};
  lxw_format* overflowState = nullptr;

  lxw_worksheet* index = nullptr;
  lxw_row_t indexRow = 1;

  Book(bool withIndex, const WorkbookOptions& o) : options(o) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "korvan-workbook-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      error = {errno, std::generic_category()};
      return;
    }
    scratch = pattern;
    scratchNote.emplace(scratch);
    file = scratch / "workbook.xlsx";
    AllowOpenFiles();
    lxw_workbook_options lxw{};
    lxw.constant_memory = LXW_TRUE;
    tmpdir = scratch.string();
    lxw.tmpdir = tmpdir.data();
    // The workbook of a whole recording of hundreds of millions of events
    // passes the 4 GB of a plain zip file; ZIP64 keeps it readable.
    lxw.use_zip64 = LXW_TRUE;
    workbook = workbook_new_opt(file.c_str(), &lxw);
    if (workbook == nullptr) {
      error = XlsxError(LXW_ERROR_MEMORY_MALLOC_FAILED);
      return;
    }
    MakeFormats();
    if (withIndex) BeginIndex();
  }

  ~Book() {
    if (workbook != nullptr) lxw_workbook_free(workbook);
    std::error_code ec;
    if (!scratch.empty()) fs::remove_all(scratch, ec);
  }

  lxw_format* Format(const char* numberFormat, bool overflow = false) {
    lxw_format* f = workbook_add_format(workbook);
    if (numberFormat != nullptr) format_set_num_format(f, numberFormat);
    if (overflow) format_set_bg_color(f, kOverflowFill);
    return f;
  }

  void MakeFormats() {
    title = Format(nullptr);
    format_set_bold(title);
    event = Format("0");
    dateTime = Format("yyyy-mm-dd hh:mm:ss");
    timeOfDay = Format("hh:mm:ss");
    for (std::size_t n = 0; n < kValueFormats.size(); ++n) {
      value[n] = Format(kValueFormats[n]);
      overflowValue[n] = Format(kValueFormats[n], true);
    }
    overflowState = Format(nullptr, true);
  }

  // A new sheet; nullptr with the reason kept when it cannot be made.
  lxw_worksheet* AddSheet(const std::string& name) {
    errno = 0;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.c_str());
    if (sheet == nullptr) error = SystemOrXlsxError(LXW_ERROR_CREATING_TMPFILE, errno);
    return sheet;
  }

  bool Check(lxw_error e) {
    if (e != LXW_NO_ERROR && !error) error = XlsxError(e);
    return e == LXW_NO_ERROR;
  }

  void BeginIndex() {
    index = AddSheet(std::string(kIndexName));
    if (index == nullptr) return;
    constexpr std::array<const char*, 5> kTitles{"Record", "Sheet", "Sheets", "Events",
                                                 "Summary line"};
    for (std::size_t c = 0; c < kTitles.size(); ++c) {
      Check(worksheet_write_string(index, 0, static_cast<lxw_col_t>(c), kTitles[c], title));
    }
    worksheet_freeze_panes(index, 1, 0);
    worksheet_set_column(index, 0, 0, kEventWidth, nullptr);
    worksheet_set_column(index, 1, 1, kDateTimeWidth, nullptr);
    worksheet_set_column(index, 2, 3, kEventWidth, nullptr);
    worksheet_set_column(index, 4, 4, kSummaryWidth, nullptr);
  }

  // The index's line of a record: its number, its first sheet and summary line
  // linked to that sheet, its sheets and events.
  void AddToIndex(std::int32_t listNumber, const std::string& sheet, std::uint32_t sheets,
                  std::uint32_t events, const std::string& summary) {
    if (index == nullptr) return;
    const lxw_row_t row = indexRow++;
    const std::string link = "internal:'" + sheet + "'!A1";
    Check(worksheet_write_number(index, row, 0, listNumber, event));
    Link(row, 1, link, sheet);
    Check(worksheet_write_number(index, row, 2, sheets, event));
    Check(worksheet_write_number(index, row, 3, events, event));
    Link(row, 4, link, summary);
  }

  // A sheet allows 65,530 links: past them the text stands alone.
  void Link(lxw_row_t row, lxw_col_t col, const std::string& link, const std::string& text) {
    if (worksheet_write_url_opt(index, row, col, link.c_str(), nullptr, text.c_str(), nullptr) !=
        LXW_NO_ERROR) {
      Check(worksheet_write_string(index, row, col, text.c_str(), nullptr));
    }
  }
};

namespace {

// One record's sheets, as a consumer of the record walk.
class RecordSheets {
 public:
  explicit RecordSheets(Workbook::Book& book) : book_(book) {}

  bool Begin(const WalkedRecord& record) {
    listNumber_ = record.listed.listNumber;
    modeName_ = std::string(record.modeName());
    // The line as the list shows it: numbered by its list line (the walk's own
    // is numbered as the CSV's title copies it).
    summary_ = DisplayUtf8(ListText(DecodeHeader(record.header, listNumber_ - 1).line));
    if (record.columns) {
      columns_ = &*record.columns;
      count_ = columns_->count();
      const auto n = static_cast<std::size_t>(columns_->notation);
      valueFormat_ = book_.value[n];
      overflowFormat_ = book_.overflowValue[n];
      for (std::size_t c = 0; c < count_; ++c) titles_.push_back(ColumnTitle(*columns_, c));
      clock_.emplace(record.header);
      if (record.date) {
        firstDay_ = (std::chrono::sys_days(*record.date) - kSpreadsheetEpoch).count();
        lastDay_ = (kLastDay - std::chrono::sys_days(*record.date)).count();
        timeFormat_ = book_.dateTime;
      } else {
        timeFormat_ = book_.timeOfDay;
      }
    }
    return OpenSheet();
  }

  bool Take(const WalkEntry& e) {
    if (row_ == book_.options.sheetRows && !OpenSheet()) return false;
    const lxw_row_t row = row_++;
    lxw_worksheet* s = sheet_;
    lxw_error failed = worksheet_write_number(s, row, 0, e.index() + 1.0, book_.event);
    const auto keep = [&failed](lxw_error written) {
      if (failed == LXW_NO_ERROR) failed = written;
    };
    keep(WriteTime(row, e));
    for (std::size_t c = 0; c < count_; ++c) {
      const ColumnValue v = e.Value(c);
      const auto col = static_cast<lxw_col_t>(2 + 2 * c);
      switch (v.state) {
        case ColumnValue::State::Number:
          keep(worksheet_write_number(s, row, col, v.value, valueFormat_));
          break;
        case ColumnValue::State::Overflow:
          keep(worksheet_write_number(s, row, col, v.value, overflowFormat_));
          keep(worksheet_write_string(s, row, col + 1, "overflow", book_.overflowState));
          break;
        case ColumnValue::State::Infinite:
        case ColumnValue::State::None:
          keep(worksheet_write_string(s, row, col + 1,
                                      kStateWords[static_cast<std::size_t>(v.state)], nullptr));
          break;
      }
    }
    ++events_;
    return book_.Check(failed);
  }

  bool End() {
    if (columns_ != nullptr && sheets_ == 1 && events_ > 0 &&
        events_ <= book_.options.chartedEvents) {
      AddChart();
    }
    book_.AddToIndex(listNumber_, SheetName(listNumber_, modeName_, 1), sheets_, events_, summary_);
    return !book_.error;
  }

  std::error_code OutputError() const { return book_.error; }

 private:
  static constexpr std::chrono::sys_days kSpreadsheetEpoch =
      std::chrono::year(1899) / std::chrono::December / 30;
  static constexpr std::chrono::sys_days kLastDay =
      std::chrono::year(9999) / std::chrono::December / 31;

  // The next sheet of the record, its two title rows written.
  bool OpenSheet() {
    sheet_ = book_.AddSheet(SheetName(listNumber_, modeName_, ++sheets_));
    if (sheet_ == nullptr) return false;
    book_.Check(worksheet_write_string(sheet_, 0, 0, summary_.c_str(), nullptr));
    row_ = 1;
    if (columns_ == nullptr) return !book_.error;  // an unknown mode: the summary line alone
    book_.Check(worksheet_write_string(sheet_, 1, 0, "Event", book_.title));
    book_.Check(worksheet_write_string(sheet_, 1, 1, "Time", book_.title));
    for (std::size_t c = 0; c < count_; ++c) {
      const auto col = static_cast<lxw_col_t>(2 + 2 * c);
      const std::string state = std::string(columns_->name(c)) + " state";
      book_.Check(worksheet_write_string(sheet_, 1, col, titles_[c].c_str(), book_.title));
      book_.Check(worksheet_write_string(sheet_, 1, col + 1, state.c_str(), book_.title));
      worksheet_set_column(sheet_, col, col, kValueWidth, nullptr);
      worksheet_set_column(sheet_, col + 1, col + 1, kStateWidth, nullptr);
    }
    worksheet_set_column(sheet_, 0, 0, kEventWidth, nullptr);
    worksheet_set_column(sheet_, 1, 1, firstDay_ ? kDateTimeWidth : kTimeOfDayWidth, nullptr);
    worksheet_freeze_panes(sheet_, kTitleRows, 0);
    row_ = kTitleRows;
    return !book_.error;
  }

  // A date-time, or the time of day alone without a calendar date;
  // for a time stamp that is no time of day, the CSV's text of it.
  lxw_error WriteTime(lxw_row_t row, const WalkEntry& e) {
    const EventTime time = clock_->Next(e.seconds(), e.minutes(), e.hours());
    const std::int64_t days = time.seconds / kSecondsPerDay;
    const std::int64_t secondsOfDay = time.seconds % kSecondsPerDay;
    if (time.valid && (!firstDay_ || days <= lastDay_)) {
      return worksheet_write_number(sheet_, row, 1,
                                    firstDay_ ? SpreadsheetDays(*firstDay_ + days, secondsOfDay)
                                              : SpreadsheetDays(0, secondsOfDay),
                                    timeFormat_);
    }
    const TimeTexts& texts = TimeTexts::Get();
    std::string text;
    for (const ShortText* piece : {&texts.Hour(e.hours()), &texts.DigitsColon(e.minutes()),
                                   &texts.Digits(e.seconds()), &texts.Suffix(e.hours())}) {
      text.append(piece->chars.data(), piece->size);
    }
    text.pop_back();  // the suffix's comma
    return worksheet_write_string(sheet_, row, 1, text.c_str(), nullptr);
  }

  // The values over time, a line per column, the time across.
  void AddChart() {
    lxw_chart* chart = workbook_add_chart(book_.workbook, LXW_CHART_SCATTER_STRAIGHT);
    if (chart == nullptr) return;
    const std::string sheet = SheetName(listNumber_, modeName_, 1);
    const lxw_row_t last = kTitleRows + events_ - 1;
    for (std::size_t c = 0; c < count_; ++c) {
      lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
      const auto col = static_cast<lxw_col_t>(2 + 2 * c);
      chart_series_set_categories(series, sheet.c_str(), kTitleRows, 1, last, 1);
      chart_series_set_values(series, sheet.c_str(), kTitleRows, col, last, col);
      chart_series_set_name(series, std::string(columns_->name(c)).c_str());
    }
    const std::string title = modeName_ + " (" + std::string(columns_->unit) + ")";
    chart_title_set_name(chart, title.c_str());
    chart_axis_set_name(chart->x_axis, "Time");
    chart_axis_set_num_format(chart->x_axis, firstDay_ ? "yyyy-mm-dd hh:mm" : "hh:mm");
    chart_axis_set_name(chart->y_axis, std::string(columns_->unit).c_str());
    chart_axis_set_num_format(chart->y_axis,
                              kValueFormats[static_cast<std::size_t>(columns_->notation)]);
    chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
    lxw_chart_options place{};
    place.x_scale = kChartScale;
    place.y_scale = kChartScale;
    const auto besideColumns = static_cast<lxw_col_t>(2 + 2 * count_ + 1);
    book_.Check(worksheet_insert_chart_opt(sheet_, kTitleRows, besideColumns, chart, &place));
  }

  Workbook::Book& book_;
  std::int32_t listNumber_ = 0;
  std::string modeName_;
  std::string summary_;  // UTF-8
  const ValueColumns* columns_ = nullptr;
  std::size_t count_ = 0;
  std::vector<std::string> titles_;
  lxw_format* valueFormat_ = nullptr;
  lxw_format* overflowFormat_ = nullptr;
  lxw_format* timeFormat_ = nullptr;
  std::optional<EventClock> clock_;
  std::optional<std::int64_t> firstDay_;  // the start date, in spreadsheet days
  std::int64_t lastDay_ = 0;              // days from the start date to 9999-12-31
  lxw_worksheet* sheet_ = nullptr;
  std::uint32_t sheets_ = 0;
  lxw_row_t row_ = 0;
  std::uint32_t events_ = 0;
};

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
  RecordSheets sheets(*book_);
  return WalkRecord(recording, record, progress, sheets);
}

bool Workbook::Finish(OutputFile& out, std::error_code& error) {
  Book& b = *book_;
  if (b.workbook == nullptr) {
    error = b.error;
    return false;
  }
  errno = 0;
  const lxw_error closed = workbook_close(b.workbook);
  b.workbook = nullptr;  // closed and freed, whether or not it was made
  if (closed != LXW_NO_ERROR) {
    error = SystemOrXlsxError(closed, errno);
    return false;
  }
  std::unique_ptr<InputFile> made = LocalFileSystem().OpenRead(b.file, error);
  if (made == nullptr) return false;
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::vector<std::uint8_t> piece(kPiece);
  for (std::int64_t at = 0; at < made->size();) {
    const std::int64_t n = made->ReadAt(at, piece);
    if (n <= 0) {
      error = made->LastError();
      if (!error) error = std::make_error_code(std::errc::io_error);
      return false;
    }
    if (!out.Write({reinterpret_cast<const char*>(piece.data()), static_cast<std::size_t>(n)})) {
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
  if (!workbook.Finish(out, error) && result.status != ExportStatus::WriteError) {
    result.status = ExportStatus::WriteError;
    result.error = error;
  }
  return result;
}

namespace {

class WorkbookWriter final : public OutputWriter {
 public:
  WorkbookWriter(OutputFile& out, const WriterOptions& options)
      : out_(out), book_(options.allRecords) {}
  ExportResult Add(InputFile& recording, const ListedRecord& record, Progress& progress) override {
    return book_.Add(recording, record, progress);
  }
  bool Finish(Progress&, std::error_code& error) override { return book_.Finish(out_, error); }

 private:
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
