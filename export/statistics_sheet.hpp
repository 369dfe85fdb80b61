// The "Statistics" sheet of a workbook of every record, its last: a row per
// record, linked to its sheet, with its events, first and last date-time and per value
// column its states, least, largest (with its event and date-time), mean,
// median and percentiles as numbers; an overflow as its limit, highlighted, as
// on the record sheets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "export/record_statistics.hpp"

// libxlsxwriter's, known here only by name.
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace korvan {

inline constexpr std::string_view kStatisticsSheetName = "Statistics";

class StatisticsSheet {
 public:
  // recordings: a first column names each record's recording.
  explicit StatisticsSheet(bool recordings) : recordings_(recordings) {}

  // The record's row, kept until the sheet is written; sheet: the name of the
  // record's first sheet.
  void Add(RecordStatistics stats, std::string_view recording, const std::string& sheet);

  // Adds the sheet after those added so far, with a row per record added.
  // The first failure, in libxlsxwriter's error category, or nothing.
  std::error_code Write(lxw_workbook* workbook);

 private:
  struct Row {
    RecordStatistics stats;  // without its counts of hours and days
    std::string recording;
    std::string sheet;
  };

  void Begin();
  void WriteRow(const Row& row);
  void Check(int written);
  void Value(std::uint16_t column, const ColumnValue& value, const RecordStatistics& stats,
             bool between);
  void Moment(std::uint16_t column, const EventMoment& moment, const RecordStatistics& stats);

  bool recordings_;
  std::vector<Row> rows_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  std::uint32_t row_ = 1;
  lxw_format* title_ = nullptr;
  lxw_format* count_ = nullptr;
  lxw_format* dateTime_ = nullptr;
  lxw_format* timeOfDay_ = nullptr;
  std::array<lxw_format*, 4> values_{};    // by Notation, and "0.0" for one between whole volts
  std::array<lxw_format*, 3> overflow_{};  // by Notation
  std::error_code error_;
};

}  // namespace korvan
