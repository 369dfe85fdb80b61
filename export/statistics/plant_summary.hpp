// The statistics of many records gathered per recording (one monitor's file)
// and over all of them, for questions about a plant: which monitor sees most,
// how much of the period was monitored, the largest event and where it was.
//
// Made from the records' RecordStatistics as they come (PlantSummaryBuilder:
// Add each record, Failed for a recording that could not be read, then
// Finish); what it keeps grows with the recordings and their distinct
// settings lines, never with the events.
//
// - Thresholds: the events at or above each threshold asked for, in the
//   order asked, counted in the first value column (the value or the peak)
//   of the records whose unit is the threshold's.
// - Time: with a calendar date a record's events have a date and time; the
//   period covered is the first to the last of those over the recording's
//   records. Records without one count their monitored time but no period.
// - Monitored time: each record's first to last event, added up; the gaps are
//   those the record's statistics found (RecordStatistics::capture).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/statistics/record_statistics.hpp"

namespace korvan {

// A value of a recording's record, with the event that had it.
struct SummaryValue {
  std::string recording;  // the path as given
  ColumnValue value;      // state None: no such value
  std::string unit;
  Notation notation = Notation::Fixed;
  std::int32_t record = 0;  // list number; 0: no such value
  EventMoment at;
  std::optional<std::chrono::sys_seconds> when;  // with a calendar date
};

struct RecordingSummary {
  std::string recording;              // the path as given; empty for the totals
  std::vector<std::string> settings;  // the distinct summary lines, in the order met
  std::vector<std::string> modes;     // the distinct mode names, in the order met
  std::uint64_t records = 0;
  std::uint64_t incomplete = 0;  // of them: an unknown mode, cut short or unreadable
  std::uint64_t events = 0;
  // The period covered, first to last event with a date and time.
  std::optional<std::chrono::sys_seconds> first;
  std::optional<std::chrono::sys_seconds> last;
  std::int64_t monitoredSeconds = 0;  // over the records, first to last event each
  std::uint64_t gaps = 0;             // longer than the usual spacing
  std::int64_t gapSeconds = 0;
  std::vector<std::uint64_t> atOrAbove;  // per threshold asked, in the order asked
  // The largest value of the first column per unit met, in the order met.
  std::vector<SummaryValue> largest;
  std::string failure;  // why the recording could not be read; empty if it was

  // Events per hour of monitored time; nothing without any.
  std::optional<double> EventsPerHour() const;
};

// A shift of a day on one recording: its events, and those at or above the
// first threshold.
struct PlantShift {
  std::size_t recording = 0;  // index into PlantSummary::recordings
  std::size_t shift = 0;      // index into the shifts asked for
  std::uint64_t events = 0;
  std::uint64_t atOrAboveFirst = 0;
  std::vector<std::uint64_t> atOrAbove;  // per threshold asked
};

// A shift of a day across the recordings: its events, those at or above each
// threshold, and the recording with the most at or above the first threshold
// (the first met of equals; none where none has any).
struct PlantDayShift {
  std::size_t shift = 0;  // index into the shifts asked for
  std::uint64_t events = 0;
  std::vector<std::uint64_t> atOrAbove;  // per threshold asked
  std::optional<std::size_t> most;       // index into PlantSummary::recordings
};

// A calendar day across the recordings: its events, those at or above each
// threshold, and its worst shift on one recording (most events at or above
// the first threshold, without one most events; the first met of equals;
// none where none has any).
struct PlantDay {
  std::chrono::sys_days date;
  std::uint64_t events = 0;
  std::vector<std::uint64_t> atOrAbove;  // per threshold asked
  std::optional<PlantShift> worst;
  std::vector<PlantDayShift> shifts;  // those with events, in the order asked
};

struct PlantSummary {
  std::vector<Threshold> thresholds;         // as asked
  std::vector<RecordingSummary> recordings;  // in the order given
  // Indices into recordings, most events at or above the first threshold
  // first (without thresholds: most events); equal counts in the order given.
  std::vector<std::size_t> ranking;
  RecordingSummary total;            // over everything given
  std::vector<std::int32_t> shifts;  // the start minutes asked for
  // The days with events of records with a calendar date, in date order: the
  // first kMostDays met (StatisticsOptions::mostDays), the others counted in
  // moreDays and their events in moreDaysEvents (a day past a record's own
  // cap counts once for each record, its date unknown).
  std::vector<PlantDay> days;
  std::uint64_t moreDays = 0;
  std::uint64_t moreDaysEvents = 0;
};

class PlantSummaryBuilder {
 public:
  explicit PlantSummaryBuilder(const StatisticsOptions& options);

  // A record of `recording`; a recording's records come together.
  void Add(std::string_view recording, const RecordStatistics& stats);
  // A recording that could not be read, with the reason.
  void Failed(std::string_view recording, std::string_view reason);
  // A recording read whole without records: it is listed with none.
  void Empty(std::string_view recording);

  PlantSummary Finish() const;

 private:
  RecordingSummary& Of(std::string_view recording);
  void AddDays(const RecordStatistics& stats, const std::vector<std::size_t>& asked);
  PlantDay* DayOf(std::chrono::sys_days date, std::uint64_t events);
  PlantSummary summary_;
  std::size_t mostDays_;
  // Each day's shifts on each recording, as counted so far (not in the summary).
  std::vector<std::vector<PlantShift>> dayShifts_;
  std::vector<std::chrono::sys_days> moreDates_;  // bounded by the days' cap too
};

}  // namespace korvan
