// The "Statistics" sheet of a workbook of every record, right after the
// "Records" index: a row per record, written as the record is added and
// linked to its sheet, with its events, first and last date-time and per
// value column its states, least, largest (with its event and date-time),
// mean, median and percentiles as numbers; an overflow as its limit,
// highlighted, as on the record sheets, the largest's state beside them, and
// the values at the range's top and floor counted; then per value column the
// events at or above each threshold asked, the events (and those at or above
// each threshold) per hour of the day and per shift, and the days with events
// (and those with events at or above each threshold), as stats counts them.
// Nothing of a record is kept once its row is written. A workbook of several
// recordings ends the sheet with their summary (plant_summary.hpp): a row per
// recording with its rank and one of the totals, then a row per day across
// them with its worst shift.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "export/statistics/plant_summary.hpp"
#include "export/statistics/record_statistics.hpp"

// libxlsxwriter's, known here only by name.
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace korvan {

inline constexpr std::string_view kStatisticsSheetName = "Statistics";

// The workbook's formats the sheet shares with the record sheets. Each is made
// once: libxlsxwriter gives a second format of the same properties no index of
// its own and looks it up anew at every cell written with it.
struct SheetFormats {
  lxw_format* title = nullptr;  // bold
  lxw_format* count = nullptr;  // "0"
  lxw_format* dateTime = nullptr;
  lxw_format* timeOfDay = nullptr;
  std::array<lxw_format*, 3> values{};    // by Notation
  std::array<lxw_format*, 3> overflow{};  // by Notation, highlighted
};

class StatisticsSheet {
 public:
  // Writes the titles into `sheet`, made by the workbook when it began (set up
  // for printing with one title row). recordings: a first column names each
  // record's recording.
  // asked: the thresholds and shifts counted, a column each.
  StatisticsSheet(lxw_workbook* workbook, lxw_worksheet* sheet, const SheetFormats& formats,
                  bool recordings, const StatisticsOptions& asked);

  // The record's row, written at once; sheet: the name of the record's first sheet.
  void Add(const RecordStatistics& stats, std::string_view recording, const std::string& sheet);

  // After every record's row: the summary of the recordings, below them.
  void AddSummary(const PlantSummary& summary);

  // The first failure, in libxlsxwriter's error category, or nothing.
  std::error_code error() const { return error_; }

 private:
  void Check(int written);
  void Value(std::uint16_t column, const ColumnValue& value, const RecordStatistics& stats,
             bool between);
  void Moment(std::uint16_t column, const EventMoment& moment, const RecordStatistics& stats);
  void Count(std::uint32_t column, std::uint64_t n);
  void Text(std::uint32_t column, const std::string& text, lxw_format* format = nullptr);
  void When(std::uint32_t column, std::optional<std::chrono::sys_seconds> when);
  void Day(std::uint32_t column, std::chrono::sys_days day);
  void SummaryRow(const RecordingSummary& r, const PlantSummary& p, std::size_t rank);
  void Bin(std::uint32_t& column, const EventCounts& counts, const RecordStatistics& stats);

  std::vector<Threshold> thresholds_;
  std::size_t shifts_ = 0;
  bool recordings_;
  lxw_worksheet* sheet_;
  std::uint32_t row_ = 1;
  std::size_t links_ = 0;
  SheetFormats formats_;
  lxw_format* betweenWholeOnes_ = nullptr;  // "0.0": a mean or percentile between whole volts
  lxw_format* date_ = nullptr;              // "yyyy-mm-dd": a day of the summary, no time in it
  std::error_code error_;
};

}  // namespace korvan
