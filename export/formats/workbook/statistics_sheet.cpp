#include "export/formats/workbook/statistics_sheet.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "export/formats/workbook/spreadsheet_days.hpp"
#include "export/formats/workbook/workbook_calls.hpp"
#include "export/statistics/value_statistics.hpp"

namespace korvan {

namespace {

// The value columns' titles, the value (or peak) first, the average after it:
// the table's statistics (with a largest value's event and time), then these.
// The largest value's state says what its number is (an overflow's limit);
// "at top" and "at floor" count the values at the range's limits.
constexpr std::array<const char*, 6> kMoreTitles{"median",        "p90",    "p99",
                                                 "largest state", "at top", "at floor"};

std::vector<std::string> ColumnTitles() {
  std::vector<std::string> titles;
  for (const ValueStatistic& statistic : kValueStatistics) {
    titles.emplace_back(statistic.label);
    if (statistic.eventColumns) {
      titles.push_back(std::string(statistic.label) + " event");
      titles.push_back(std::string(statistic.label) + " at");
    }
  }
  titles.insert(titles.end(), kMoreTitles.begin(), kMoreTitles.end());
  return titles;
}
constexpr std::array<const char*, 2> kGroups{"Value/peak ", "Average "};
constexpr std::array<const char*, 9> kRecordTitles{"Record",  "Sheet", "Mode", "Unit",    "Events",
                                                   "Untimed", "First", "Last", "Span (s)"};

// The sheet's columns end here: the columns of many shifts and thresholds past
// it are left out rather than fail the workbook.
constexpr std::uint32_t kLastColumns = LXW_COL_MAX;

// "Value/peak ≥100 V", and after it the bin: "Value/peak ≥100 V 09h".
std::string AtOrAboveTitle(const char* group, const Threshold& threshold,
                           std::string_view bin = {}) {
  std::string title(group);
  title += "\xE2\x89\xA5";
  title += threshold.Text();
  if (!bin.empty()) {
    title += ' ';
    title += bin;
  }
  return title;
}

// The titles of a bin: its events, then per value column and threshold those
// at or above it.
void AddBinTitles(std::vector<std::string>& titles, const std::string& bin,
                  const std::vector<Threshold>& thresholds) {
  titles.push_back("Events ");
  titles.back() += bin;
  for (const char* group : kGroups) {
    for (const Threshold& t : thresholds) titles.push_back(AtOrAboveTitle(group, t, bin));
  }
}

std::string HourName(std::size_t hour) {
  std::string name(hour < 10 ? "0" : "");
  name += std::to_string(hour);
  name += 'h';
  return name;
}

// Where the record counted the threshold asked: its index among those applied.
std::optional<std::size_t> AppliedIndex(const RecordStatistics& stats, const Threshold& t) {
  const auto it = std::find(stats.applied.begin(), stats.applied.end(), t);
  if (it == stats.applied.end()) return std::nullopt;
  return static_cast<std::size_t>(it - stats.applied.begin());
}

constexpr double kNarrow = 11;
constexpr double kWide = 20;

}  // namespace

StatisticsSheet::StatisticsSheet(lxw_workbook* workbook, lxw_worksheet* sheet,
                                 const SheetFormats& formats, bool recordings,
                                 const StatisticsOptions& asked)
    : thresholds_(asked.thresholds),
      shifts_(asked.shifts.size()),
      recordings_(recordings),
      sheet_(sheet),
      formats_(formats) {
  betweenWholeOnes_ = workbook_add_format(workbook);
  format_set_num_format(betweenWholeOnes_, "0.0");
  date_ = workbook_add_format(workbook);
  format_set_num_format(date_, "yyyy-mm-dd");

  std::vector<std::string> titles;
  if (recordings_) titles.emplace_back("Recording");
  titles.insert(titles.end(), kRecordTitles.begin(), kRecordTitles.end());
  for (const char* group : kGroups) {
    for (const std::string& title : ColumnTitles()) {
      titles.emplace_back(group);
      titles.back() += title;
    }
  }
  for (const char* group : kGroups) {
    for (const Threshold& t : thresholds_) titles.push_back(AtOrAboveTitle(group, t));
  }
  for (std::size_t h = 0; h < 24; ++h) AddBinTitles(titles, HourName(h), thresholds_);
  for (const std::int32_t start : asked.shifts) AddBinTitles(titles, ShiftName(start), thresholds_);
  titles.emplace_back("Days");
  for (const char* group : kGroups) {
    for (const Threshold& t : thresholds_) {
      titles.push_back(std::string(group) + "days \xE2\x89\xA5" + t.Text());
    }
  }
  titles.resize(std::min<std::size_t>(titles.size(), kLastColumns));
  for (std::size_t c = 0; c < titles.size(); ++c) {
    Check(worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(c), titles[c].c_str(),
                                 formats_.title));
  }
  worksheet_freeze_panes(sheet_, 1, 0);
  worksheet_set_column(sheet_, 0, static_cast<lxw_col_t>(titles.size() - 1), kNarrow, nullptr);
  const lxw_col_t first = recordings_ ? 1 : 0;
  worksheet_set_column(sheet_, first + 1, first + 1, kWide, nullptr);  // sheet
  worksheet_set_column(sheet_, first + 6, first + 7, kWide, nullptr);  // first, last
  if (recordings_) worksheet_set_column(sheet_, 0, 0, kWide, nullptr);
}

void StatisticsSheet::Check(int written) {
  if (written != LXW_NO_ERROR && !error_) error_ = {written, xlsx::LibraryErrorCategory()};
}

void StatisticsSheet::Count(std::uint32_t column, std::uint64_t n) {
  if (column >= kLastColumns) return;
  Check(worksheet_write_number(sheet_, row_, static_cast<lxw_col_t>(column), static_cast<double>(n),
                               formats_.count));
}

// A bin's events, then per value column and threshold asked those at or above
// it; nothing where the record has no such column or did not apply the
// threshold (another unit).
void StatisticsSheet::Bin(std::uint32_t& column, const EventCounts& counts,
                          const RecordStatistics& stats) {
  Count(column++, counts.events);
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    for (const Threshold& t : thresholds_) {
      const auto applied = AppliedIndex(stats, t);
      if (applied && g < stats.columns.size()) {
        Count(column, counts.atOrAbove[g * stats.applied.size() + *applied]);
      }
      ++column;
    }
  }
}

void StatisticsSheet::Text(std::uint32_t column, const std::string& text, lxw_format* format) {
  if (column >= kLastColumns) return;
  Check(worksheet_write_string(sheet_, row_, static_cast<lxw_col_t>(column), text.c_str(), format));
}

void StatisticsSheet::When(std::uint32_t column, std::optional<std::chrono::sys_seconds> when) {
  if (!when || column >= kLastColumns) return;
  constexpr std::chrono::sys_days kEpoch = std::chrono::year(1899) / std::chrono::December / 30;
  const auto day = std::chrono::floor<std::chrono::days>(*when);
  Check(worksheet_write_number(sheet_, row_, static_cast<lxw_col_t>(column),
                               SpreadsheetDays((day - kEpoch).count(), (*when - day).count()),
                               formats_.dateTime));
}

void StatisticsSheet::Day(std::uint32_t column, std::chrono::sys_days day) {
  if (column >= kLastColumns) return;
  constexpr std::chrono::sys_days kEpoch = std::chrono::year(1899) / std::chrono::December / 30;
  Check(worksheet_write_number(sheet_, row_, static_cast<lxw_col_t>(column),
                               SpreadsheetDays((day - kEpoch).count(), 0), date_));
}

void StatisticsSheet::Value(std::uint16_t column, const ColumnValue& value,
                            const RecordStatistics& stats, bool between) {
  const auto col = static_cast<lxw_col_t>(column);
  const auto notation = static_cast<std::size_t>(stats.notation);
  switch (value.state) {
    case ColumnValue::State::Number: {
      // A mean or percentile between whole volts keeps a decimal.
      const bool whole =
          stats.notation != Notation::Integer || !between || value.value == std::trunc(value.value);
      Check(worksheet_write_number(sheet_, row_, col, value.value,
                                   whole ? formats_.values[notation] : betweenWholeOnes_));
      break;
    }
    case ColumnValue::State::Overflow:
      Check(worksheet_write_number(sheet_, row_, col, value.value, formats_.overflow[notation]));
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
    Check(worksheet_write_number(
        sheet_, row_, col, SpreadsheetDays((*date - kEpoch).count(), second), formats_.dateTime));
  } else {
    Check(
        worksheet_write_number(sheet_, row_, col, SpreadsheetDays(0, second), formats_.timeOfDay));
  }
}

void StatisticsSheet::Add(const RecordStatistics& stats, std::string_view recording,
                          const std::string& sheet) {
  if (error_) return;
  lxw_col_t c = 0;
  if (recordings_) {
    Check(worksheet_write_string(sheet_, row_, c++, std::string(recording).c_str(), nullptr));
  }
  Check(worksheet_write_number(sheet_, row_, c++, stats.listed.listNumber, formats_.count));
  // A sheet holds so many links at most; the rest are the sheet's name alone.
  const std::string link = "internal:'" + sheet + "'!A1";
  if (links_ >= LXW_MAX_NUMBER_URLS ||
      worksheet_write_url_opt(sheet_, row_, c, link.c_str(), nullptr, sheet.c_str(), nullptr) !=
          LXW_NO_ERROR) {
    Check(worksheet_write_string(sheet_, row_, c, sheet.c_str(), nullptr));
  }
  ++links_;
  ++c;
  Check(worksheet_write_string(sheet_, row_, c++, stats.modeName.c_str(), nullptr));
  Check(worksheet_write_string(sheet_, row_, c++, stats.unit.c_str(), nullptr));
  Check(
      worksheet_write_number(sheet_, row_, c++, static_cast<double>(stats.events), formats_.count));
  Check(worksheet_write_number(sheet_, row_, c++, static_cast<double>(stats.untimed),
                               formats_.count));
  Moment(c++, stats.first, stats);
  Moment(c++, stats.last, stats);
  if (const auto span = stats.span()) {
    Check(worksheet_write_number(sheet_, row_, c, static_cast<double>(*span), formats_.count));
  }
  ++c;
  for (const ColumnStatistics& column : stats.columns) {
    for (const ValueStatistic& statistic : kValueStatistics) {
      if (statistic.count != nullptr) {
        Count(c++, statistic.count(column));
        continue;
      }
      const ValueAt at = statistic.value(column);
      Value(c++, at.value, stats, statistic.between);
      if (statistic.eventColumns) {
        if (at.at.event != 0) Count(c, at.at.event);
        ++c;
        Moment(c++, at.at, stats);
      }
    }
    for (const ColumnValue* v : {&column.median, &column.p90, &column.p99}) {
      Value(c++, *v, stats, true);
    }
    const ColumnValue::State state = column.largest.value.state;
    if (state == ColumnValue::State::Overflow || state == ColumnValue::State::Infinite) {
      Check(worksheet_write_string(sheet_, row_, c,
                                   state == ColumnValue::State::Overflow ? "overflow" : "infinite",
                                   nullptr));
    }
    ++c;
    for (const auto& [limit, n] :
         {std::pair{column.top, column.atTop}, {column.floor, column.atFloor}}) {
      if (limit) {
        Check(worksheet_write_number(sheet_, row_, c, static_cast<double>(n), formats_.count));
      }
      ++c;
    }
  }
  // The columns after both groups, whether the record has one or two.
  std::uint32_t col =
      static_cast<std::uint32_t>(recordings_ ? 1 : 0) +
      static_cast<std::uint32_t>(kRecordTitles.size() + kGroups.size() * ColumnTitles().size());
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    for (const Threshold& t : thresholds_) {
      const auto applied = AppliedIndex(stats, t);
      if (applied && g < stats.columns.size()) Count(col, stats.columns[g].atOrAbove[*applied]);
      ++col;
    }
  }
  for (const EventCounts& hour : stats.hours) Bin(col, hour, stats);
  for (std::size_t i = 0; i < shifts_; ++i) {
    if (i < stats.shiftTotals.size()) {
      Bin(col, stats.shiftTotals[i], stats);
    } else {
      col += static_cast<std::uint32_t>(1 + kGroups.size() * thresholds_.size());
    }
  }
  // The days with events, and of those listed the days with events at or
  // above each threshold; none without a calendar date.
  if (stats.date) Count(col, stats.days.size() + stats.moreDays.days);
  ++col;
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    for (const Threshold& t : thresholds_) {
      const auto applied = AppliedIndex(stats, t);
      if (stats.date && applied && g < stats.columns.size()) {
        const std::size_t k = g * stats.applied.size() + *applied;
        Count(col, static_cast<std::uint64_t>(std::count_if(
                       stats.days.begin(), stats.days.end(),
                       [&](const DayCounts& d) { return d.counts.atOrAbove[k] > 0; })));
      }
      ++col;
    }
  }
  ++row_;
}

}  // namespace korvan

namespace korvan {

namespace {

constexpr std::array<const char*, 10> kSummaryTitles{
    "Recording", "Rank", "Records",       "Incomplete", "Events",
    "First",     "Last", "Monitored (s)", "Gaps",       "Gap time (s)"};

}  // namespace

// A recording's row (rank 0: the totals): its counts, period and data capture,
// the events per hour, at or above each threshold, and per unit met its
// largest value with its record, event and date-time.
void StatisticsSheet::SummaryRow(const RecordingSummary& r, const PlantSummary& p,
                                 std::size_t rank) {
  std::uint32_t c = 0;
  Text(c++, r.recording.empty() ? std::string("total") : r.recording);
  if (rank > 0) Count(c, rank);
  ++c;
  Count(c++, r.records);
  Count(c++, r.incomplete);
  Count(c++, r.events);
  When(c++, r.first);
  When(c++, r.last);
  Count(c++, static_cast<std::uint64_t>(r.monitoredSeconds));
  Count(c++, r.gaps);
  Count(c++, static_cast<std::uint64_t>(r.gapSeconds));
  if (const auto rate = r.EventsPerHour()) {
    Check(
        worksheet_write_number(sheet_, row_, static_cast<lxw_col_t>(c), *rate, betweenWholeOnes_));
  }
  ++c;
  for (const std::uint64_t n : r.atOrAbove) Count(c++, n);
  for (const SummaryValue& unit : p.total.largest) {
    const auto it = std::find_if(r.largest.begin(), r.largest.end(),
                                 [&](const SummaryValue& v) { return v.unit == unit.unit; });
    if (it != r.largest.end() && it->record != 0 && c + 4 < kLastColumns) {
      const auto notation = static_cast<std::size_t>(it->notation);
      const bool overflow = it->value.state == ColumnValue::State::Overflow;
      if (overflow || it->value.state == ColumnValue::State::Number) {
        Check(worksheet_write_number(
            sheet_, row_, static_cast<lxw_col_t>(c), it->value.value,
            overflow ? formats_.overflow[notation] : formats_.values[notation]));
      } else if (it->value.state == ColumnValue::State::Infinite) {
        Text(c, "infinite");
      }
      Count(c + 1, static_cast<std::uint64_t>(it->record));
      if (it->at.event != 0) Count(c + 2, it->at.event);
      When(c + 3, it->when);
    }
    c += 4;
  }
  if (!r.failure.empty()) Text(c, r.failure);
  ++row_;
}

void StatisticsSheet::AddSummary(const PlantSummary& p) {
  if (error_) return;
  ++row_;  // a blank row between the records and the summary
  std::vector<std::string> titles(kSummaryTitles.begin(), kSummaryTitles.end());
  titles.emplace_back("Events per hour");
  for (const Threshold& t : p.thresholds) titles.push_back("\xE2\x89\xA5" + t.Text());
  for (const SummaryValue& unit : p.total.largest) {
    const std::string largest = "Largest (" + unit.unit + ")";
    for (const char* after : {"", " record", " event", " at"}) titles.push_back(largest + after);
  }
  titles.emplace_back("Not read");
  for (std::size_t c = 0; c < titles.size(); ++c) {
    Text(static_cast<std::uint32_t>(c), titles[c], formats_.title);
  }
  ++row_;
  std::vector<std::size_t> rank(p.recordings.size());
  for (std::size_t k = 0; k < p.ranking.size(); ++k) rank[p.ranking[k]] = k + 1;
  for (std::size_t i = 0; i < p.recordings.size(); ++i) SummaryRow(p.recordings[i], p, rank[i]);
  SummaryRow(p.total, p, 0);

  // The days across the recordings, with the worst shift of each.
  if (p.days.empty()) return;
  ++row_;
  titles = {"Day", "Events"};
  for (const Threshold& t : p.thresholds) titles.push_back("\xE2\x89\xA5" + t.Text());
  for (const char* title : {"Worst shift", "Worst shift's recording", "Worst shift's events"}) {
    titles.emplace_back(title);
  }
  if (!p.thresholds.empty()) {
    titles.push_back("Worst shift's \xE2\x89\xA5" + p.thresholds.front().Text());
  }
  for (std::size_t c = 0; c < titles.size(); ++c) {
    Text(static_cast<std::uint32_t>(c), titles[c], formats_.title);
  }
  ++row_;
  for (const PlantDay& day : p.days) {
    std::uint32_t c = 0;
    Day(c++, day.date);
    Count(c++, day.events);
    for (const std::uint64_t n : day.atOrAbove) Count(c++, n);
    if (day.worst) {
      Text(c, ShiftName(p.shifts[day.worst->shift]));
      Text(c + 1, p.recordings[day.worst->recording].recording);
      Count(c + 2, day.worst->events);
      if (!p.thresholds.empty()) Count(c + 3, day.worst->atOrAboveFirst);
    }
    ++row_;
  }
  if (p.moreDays > 0) {
    Text(0, std::to_string(p.moreDays) + " more days");
    Count(1, p.moreDaysEvents);
    ++row_;
  }

  // Each shift of each day across the recordings, and the recording with the
  // most at or above the first threshold.
  ++row_;
  titles = {"Day", "Shift", "Events"};
  for (const Threshold& t : p.thresholds) titles.push_back("\xE2\x89\xA5" + t.Text());
  if (!p.thresholds.empty()) {
    std::string most = "Most \xE2\x89\xA5";
    most += p.thresholds.front().Text();
    most += " on";
    titles.push_back(std::move(most));
  }
  for (std::size_t c = 0; c < titles.size(); ++c) {
    Text(static_cast<std::uint32_t>(c), titles[c], formats_.title);
  }
  ++row_;
  for (const PlantDay& day : p.days) {
    for (const PlantDayShift& shift : day.shifts) {
      std::uint32_t c = 0;
      Day(c++, day.date);
      Text(c++, ShiftName(p.shifts[shift.shift]));
      Count(c++, shift.events);
      for (const std::uint64_t n : shift.atOrAbove) Count(c++, n);
      if (shift.most) Text(c, p.recordings[*shift.most].recording);
      ++row_;
    }
  }
  if (p.moreDays > 0) {
    Text(0, std::to_string(p.moreDays) + " more days");
    ++row_;
  }
}

}  // namespace korvan
