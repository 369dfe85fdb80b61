#include "export/statistics_sheet.hpp"

#include <xlsxwriter.h>

#include <chrono>
#include <vector>

#include "export/workbook.hpp"

namespace korvan {

namespace {

constexpr lxw_color_t kOverflowFill = 0xFFC7CE;  // light red, as on the record sheets
constexpr std::array<const char*, 3> kValueFormats{"0", "0.000", "0.000E+00"};
constexpr std::size_t kBetweenWholeOnes = 3;

// The value columns' titles: the value (or peak) first, the average after it.
constexpr std::array<const char*, 12> kColumnTitles{
    "numbers",       "overflows",  "infinite", "none",   "least", "largest",
    "largest event", "largest at", "mean",     "median", "p90",   "p99"};
constexpr std::array<const char*, 2> kGroups{"Value/peak ", "Average "};
constexpr std::array<const char*, 9> kRecordTitles{"Record",  "Sheet", "Mode", "Unit",    "Events",
                                                   "Untimed", "First", "Last", "Span (s)"};

constexpr double kNarrow = 11;
constexpr double kWide = 20;

}  // namespace

void StatisticsSheet::Add(RecordStatistics stats, std::string_view recording,
                          const std::string& sheet) {
  // The row needs none of the counts per hour, shift or day.
  stats.days.clear();
  stats.shiftDays.clear();
  stats.shiftTotals.clear();
  stats.largest.clear();
  rows_.push_back({std::move(stats), std::string(recording), sheet});
}

std::error_code StatisticsSheet::Write(lxw_workbook* workbook) {
  workbook_ = workbook;
  Begin();
  for (const Row& row : rows_) {
    if (error_) break;
    WriteRow(row);
  }
  return error_;
}

void StatisticsSheet::Begin() {
  sheet_ = workbook_add_worksheet(workbook_, std::string(kStatisticsSheetName).c_str());
  if (sheet_ == nullptr) {
    error_ = {LXW_ERROR_CREATING_TMPFILE, WorkbookErrorCategory()};
    return;
  }
  title_ = workbook_add_format(workbook_);
  format_set_bold(title_);
  count_ = workbook_add_format(workbook_);
  format_set_num_format(count_, "0");
  dateTime_ = workbook_add_format(workbook_);
  format_set_num_format(dateTime_, "yyyy-mm-dd hh:mm:ss");
  timeOfDay_ = workbook_add_format(workbook_);
  format_set_num_format(timeOfDay_, "hh:mm:ss");
  for (std::size_t n = 0; n < kValueFormats.size(); ++n) {
    values_[n] = workbook_add_format(workbook_);
    format_set_num_format(values_[n], kValueFormats[n]);
    overflow_[n] = workbook_add_format(workbook_);
    format_set_num_format(overflow_[n], kValueFormats[n]);
    format_set_bg_color(overflow_[n], kOverflowFill);
  }
  values_[kBetweenWholeOnes] = workbook_add_format(workbook_);
  format_set_num_format(values_[kBetweenWholeOnes], "0.0");

  std::vector<std::string> titles;
  if (recordings_) titles.emplace_back("Recording");
  titles.insert(titles.end(), kRecordTitles.begin(), kRecordTitles.end());
  for (const char* group : kGroups) {
    for (const char* title : kColumnTitles) titles.push_back(std::string(group) + title);
  }
  for (std::size_t c = 0; c < titles.size(); ++c) {
    Check(worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(c), titles[c].c_str(), title_));
  }
  worksheet_freeze_panes(sheet_, 1, 0);
  // Printed as the record sheets are: landscape, one page wide, titles atop each page.
  worksheet_set_landscape(sheet_);
  worksheet_fit_to_pages(sheet_, 1, 0);
  Check(worksheet_repeat_rows(sheet_, 0, 0));
  worksheet_set_column(sheet_, 0, static_cast<lxw_col_t>(titles.size() - 1), kNarrow, nullptr);
  const lxw_col_t first = recordings_ ? 1 : 0;
  worksheet_set_column(sheet_, first + 1, first + 1, kWide, nullptr);  // sheet
  worksheet_set_column(sheet_, first + 6, first + 7, kWide, nullptr);  // first, last
  if (recordings_) worksheet_set_column(sheet_, 0, 0, kWide, nullptr);
}

void StatisticsSheet::Check(int written) {
  if (written != LXW_NO_ERROR && !error_) error_ = {written, WorkbookErrorCategory()};
}

void StatisticsSheet::Value(std::uint16_t column, const ColumnValue& value,
                            const RecordStatistics& stats, bool between) {
  const auto col = static_cast<lxw_col_t>(column);
  const auto notation = static_cast<std::size_t>(stats.notation);
  switch (value.state) {
    case ColumnValue::State::Number: {
      // A mean or percentile between whole volts keeps a decimal.
      const bool whole = stats.notation != Notation::Integer || !between ||
                         value.value == static_cast<double>(static_cast<std::int64_t>(value.value));
      Check(worksheet_write_number(sheet_, row_, col, value.value,
                                   values_[whole ? notation : kBetweenWholeOnes]));
      break;
    }
    case ColumnValue::State::Overflow:
      Check(worksheet_write_number(sheet_, row_, col, value.value, overflow_[notation]));
      break;
    case ColumnValue::State::Infinite:
      Check(worksheet_write_string(sheet_, row_, col, "infinite", nullptr));
      break;
    case ColumnValue::State::None:
      break;
  }
}

void StatisticsSheet::Moment(std::uint16_t column, const EventMoment& moment,
                             const RecordStatistics& stats) {
  if (moment.event == 0 || !moment.time.valid) return;
  const std::int64_t day = moment.time.seconds / kSecondsPerDay;
  const std::int64_t second = moment.time.seconds % kSecondsPerDay;
  const auto col = static_cast<lxw_col_t>(column);
  constexpr std::chrono::sys_days kEpoch = std::chrono::year(1899) / std::chrono::December / 30;
  constexpr std::chrono::sys_days kLastDay = std::chrono::year(9999) / std::chrono::December / 31;
  if (const auto date = stats.Day(day)) {
    if (*date > kLastDay) return;
    Check(worksheet_write_number(sheet_, row_, col,
                                 SpreadsheetDays((*date - kEpoch).count(), second), dateTime_));
  } else {
    Check(worksheet_write_number(sheet_, row_, col, SpreadsheetDays(0, second), timeOfDay_));
  }
}

void StatisticsSheet::WriteRow(const Row& r) {
  if (sheet_ == nullptr || error_) return;
  const RecordStatistics& stats = r.stats;
  const std::string& sheet = r.sheet;
  lxw_col_t c = 0;
  if (recordings_) Check(worksheet_write_string(sheet_, row_, c++, r.recording.c_str(), nullptr));
  Check(worksheet_write_number(sheet_, row_, c++, stats.listed.listNumber, count_));
  const std::string link = "internal:'" + sheet + "'!A1";
  if (worksheet_write_url_opt(sheet_, row_, c, link.c_str(), nullptr, sheet.c_str(), nullptr) !=
      LXW_NO_ERROR) {
    Check(worksheet_write_string(sheet_, row_, c, sheet.c_str(), nullptr));
  }
  ++c;
  Check(worksheet_write_string(sheet_, row_, c++, stats.modeName.c_str(), nullptr));
  Check(worksheet_write_string(sheet_, row_, c++, stats.unit.c_str(), nullptr));
  Check(worksheet_write_number(sheet_, row_, c++, static_cast<double>(stats.events), count_));
  Check(worksheet_write_number(sheet_, row_, c++, static_cast<double>(stats.untimed), count_));
  Moment(c++, stats.first, stats);
  Moment(c++, stats.last, stats);
  if (const auto span = stats.span()) {
    Check(worksheet_write_number(sheet_, row_, c, static_cast<double>(*span), count_));
  }
  ++c;
  for (const ColumnStatistics& column : stats.columns) {
    for (const std::uint64_t n : {column.numbers, column.overflows, column.infinite, column.none}) {
      Check(worksheet_write_number(sheet_, row_, c++, static_cast<double>(n), count_));
    }
    Value(c++, column.least.value, stats, false);
    Value(c++, column.largest.value, stats, false);
    if (column.largest.at.event != 0) {
      Check(worksheet_write_number(sheet_, row_, c, column.largest.at.event, count_));
    }
    ++c;
    Moment(c++, column.largest.at, stats);
    for (const ColumnValue* v : {&column.mean, &column.median, &column.p90, &column.p99}) {
      Value(c++, *v, stats, true);
    }
  }
  ++row_;
}

}  // namespace korvan
