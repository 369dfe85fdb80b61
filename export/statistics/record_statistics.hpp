// The statistics of a record, a consumer of the one walk: its events and when
// they happened, per value column (the value, or the peak and the average) the
// count of each state, the least and the largest value with the event that
// had it, the mean, the median and the 90th and 99th percentile, and the
// events at or above each threshold, overall and per hour of the day, per
// shift and (with a calendar date) per day and per shift of each day.
//
// - Order: numbers by value, an overflow above every number (it lies above the
//   limit, which it carries), a value beyond a double at its end of the scale
//   (+inf above everything). None and values that are no number at all (NaN)
//   take no part in the order; neither do they in the mean, which is the mean
//   of the numbers alone.
// - Percentiles are exact and interpolate as spreadsheets' PERCENTILE does:
//   at rank p·(n−1) of the ordered values, between the two values about it.
//   Where those two are not both numbers (an overflow, say) the percentile is
//   the higher of them.
// - Thresholds: a number counts at or above a threshold in the record's unit
//   when it is not below it, an overflow when the threshold is not above its
//   limit, +inf always. A threshold in another unit is not applied.
// - Time: the one event clock (event_time.hpp). An event whose stamp is no time
//   of day counts among the events but in no hour, shift or day.
//
// Memory: what a record of any length needs, but for the exact percentiles:
// a value is a function of its column's 16-bit reading alone (ValueColumns),
// so one table per column counts the 65,536 possible readings (1 MiB: 16
// bytes a reading, of which only the pages of readings met are touched), and
// the order statistics, the least and largest values and their first events
// are read off the table at the end. An event's thresholds are one small
// number per column (how many of them, sorted, its value reaches), so that
// each minute of the day and each day counts its events by those numbers:
// (T + 1)² cells for T thresholds and two columns. The days (and shifts of
// days) cost that each, for each day listed: the first days with events up
// to a cap (StatisticsOptions::mostDays), all days after them counted in one
// more, so that a clock passing a midnight at every other event costs no
// more than a record of a few years. The tables and the
// minutes are kept for the next walk on the same thread and cleared only
// where a walk met them: a walk of a short record costs what it meets.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/statistics/statistics_options.hpp"
#include "export/walk/event_time.hpp"
#include "export/walk/export_result.hpp"
#include "export/walk/record_walk.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

// An event, by its number (from 1) and when it happened.
struct EventMoment {
  std::uint32_t event = 0;  // 0: no such event
  EventTime time;
};

// A value of a record's column and the first event that had it.
struct ValueAt {
  ColumnValue value;  // state None: there is no such value
  EventMoment at;
};

// Events counted in a stretch of time (or over the whole record): all of them,
// and per value column and threshold those at or above it.
struct EventCounts {
  std::uint64_t events = 0;
  std::vector<std::uint64_t> atOrAbove;  // [column × thresholds applied + threshold]
};

struct ColumnStatistics {
  std::string_view quantity;  // "value", or "peak" and "average"
  std::uint64_t numbers = 0;
  std::uint64_t overflows = 0;
  std::uint64_t infinite = 0;
  std::uint64_t none = 0;
  ValueAt least;
  ValueAt largest;
  ColumnValue mean;  // of the numbers; None where there is none
  ColumnValue median;
  ColumnValue p90;
  ColumnValue p99;
  std::vector<ColumnValue> percentiles;  // per RecordStatistics::percentiles
  std::vector<std::uint64_t> atOrAbove;  // per threshold applied
  // The range's limits (ValueColumns::top, floor, limit) and the values at
  // them: at or above the top (an overflow included), at or below the floor.
  std::optional<double> top;
  std::optional<double> floor;
  std::uint64_t atTop = 0;
  std::uint64_t atFloor = 0;
};

// Where a threshold lies against a column's range: within it, at or above its
// top (a count there holds only the values saturated at the top, or none above
// an overflow limit), at or below its floor (every value at the floor counts).
enum class AgainstRange { Within, AtOrAboveTop, AtOrBelowFloor };
AgainstRange Against(const ColumnStatistics& column, double threshold);

// How much of a record's time was monitored: its events' spacing, and the
// gaps, spacings longer than the usual one (kGapFactor × the median spacing,
// at least kShortestGap, at most kLongestUsualGap seconds).
struct DataCapture {
  std::int64_t medianSpacing = 0;  // seconds between events that follow one another
  std::int64_t gapFrom = 0;        // a spacing longer than this is a gap
  std::uint64_t gaps = 0;
  std::int64_t gapSeconds = 0;
};

inline constexpr std::int64_t kGapFactor = 10;
inline constexpr std::int64_t kShortestGap = 60;
inline constexpr std::int64_t kLongestUsualGap = 86400;

struct DayCounts {
  std::int64_t day = 0;  // days after the start date
  EventCounts counts;
};

struct ShiftCounts {
  std::int64_t day = 0;   // the day the shift began, after the start date (-1: the day before)
  std::size_t shift = 0;  // index into the shifts asked for
  EventCounts counts;
};

// The days with events after those a table lists: how many, and their
// events together.
struct MoreDays {
  std::uint64_t days = 0;
  EventCounts counts;
};

struct RecordStatistics {
  ListedRecord listed;
  std::string modeName;
  std::string unit;     // of every value column; empty for an unknown mode
  std::string summary;  // the summary line as the list shows it (UTF-8)
  Notation notation = Notation::Fixed;
  std::optional<double> limit;
  std::optional<std::chrono::year_month_day> date;  // with a calendar date
  ExportResult result;

  std::uint64_t events = 0;   // events taken
  std::uint64_t untimed = 0;  // of them, whose stamp is no time of day
  EventMoment first;          // the first and last event with a time of day
  EventMoment last;
  std::vector<ColumnStatistics> columns;
  std::vector<Threshold> applied;          // in the record's unit, in the order asked
  std::vector<Threshold> notApplied;       // in another unit
  std::vector<std::int32_t> shifts;        // the start minutes asked for
  std::vector<std::uint32_t> percentiles;  // asked for, in thousandths of a percent
  std::array<EventCounts, 24> hours;       // by the hour of the day
  std::vector<EventCounts> shiftTotals;    // per shift, over every day
  // With a calendar date: each day with events, the first of them up to the
  // cap, and the days after those.
  std::vector<DayCounts> days;
  MoreDays moreDays;
  // With a calendar date: each shift of a day with events, those of the
  // first days up to the cap, and the days of the shifts after those.
  std::vector<ShiftCounts> shiftDays;
  MoreDays moreShiftDays;
  // The events of the largest values of the first column (the value or the
  // peak), largest first, at most kLargestEvents; equal values by event order.
  std::vector<ValueAt> largest;
  DataCapture capture;

  bool knownMode() const { return !unit.empty(); }
  // The seconds from the first to the last event with a time of day.
  std::optional<std::int64_t> span() const {
    if (first.event == 0) return std::nullopt;
    return last.time.seconds - first.time.seconds;
  }
  // The calendar day `day` days after the start date; nothing without a date.
  std::optional<std::chrono::sys_days> Day(std::int64_t day) const;
};

inline constexpr std::size_t kLargestEvents = 10;

// The statistics as a consumer of the walk, to walk along with another consumer
// (a workbook's sheets); StatisticsOf walks it alone.
class StatisticsWalk {
 public:
  explicit StatisticsWalk(const StatisticsOptions& options);
  ~StatisticsWalk();
  StatisticsWalk(const StatisticsWalk&) = delete;
  StatisticsWalk& operator=(const StatisticsWalk&) = delete;

  bool Begin(const WalkedRecord& record);
  bool Take(const WalkEntry& entry);
  bool End();
  std::error_code OutputError() const { return {}; }

  // What was counted, with the walk's result.
  RecordStatistics Result(const ExportResult& result);

  // What is counted while the walk runs, known only to the statistics' own code.
  struct State;
  State& state() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// Walks the record for its statistics. The progress maximum is the record's
// EventCount.
RecordStatistics StatisticsOf(InputFile& recording, const ListedRecord& record,
                              const StatisticsOptions& options, Progress& progress);

}  // namespace korvan
