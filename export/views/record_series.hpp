// A record's values as chart series: time against value, the same values the
// CSV prints at the times the workbook gives them (the one event clock),
// reduced to a minimum and a maximum per pixel column for records wider than
// the chart; and a stretch of a record read the same way, for a zoomed chart.
// A consumer of the record walk.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "export/views/value_distribution.hpp"
#include "export/walk/event_time.hpp"
#include "export/walk/export_result.hpp"
#include "export/walk/record_walk.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

struct SeriesPoint {
  // From midnight of the record's start day; the next day adds 86400. An
  // event whose time stamp is no time of day stands at the last time that was
  // one (the record's start time before the first).
  double seconds = 0;
  std::uint32_t eventNumber = 0;  // 1-based, as the CSV numbers it
  ColumnValue value;              // None marks a gap
  bool timed = true;              // false: its time stamp is no time of day
};

// The values of a stretch of entries by kind, for the statistics that the two
// points kept of a reduced pixel column cannot give.
struct ValueTally {
  std::uint32_t numbers = 0;  // finite numbers
  std::uint32_t overflows = 0;
  std::uint32_t infinite = 0;  // numbers beyond a float or a double
  std::uint32_t empty = 0;
  double sum = 0;                                           // of the finite numbers
  double lowest = std::numeric_limits<double>::infinity();  // of the finite numbers
  double highest = -std::numeric_limits<double>::infinity();

  void Add(const ColumnValue& v) {
    if (v.state == ColumnValue::State::Number) {
      ++numbers;
      sum += v.value;
      lowest = std::min(lowest, v.value);
      highest = std::max(highest, v.value);
    } else {
      AddOther(v);
    }
  }

 private:
  void AddOther(const ColumnValue& v);
};

// One pixel column of a reduced record: its entries' span and their values.
struct SeriesColumn {
  double firstSeconds = 0;
  double lastSeconds = 0;
  std::uint32_t firstEvent = 0;
  std::uint32_t lastEvent = 0;
  std::array<ValueTally, 2> tally{};  // per series
};

struct RecordSeries {
  std::string modeName;  // kUnknownModeName for an unknown mode
  std::string unit;      // UTF-8
  std::optional<double> limit;
  std::size_t count = 0;  // series: 1 in the ESD modes, 2 (peak, average) in the others
  std::array<std::vector<SeriesPoint>, 2> series;
  // How the read ended; its entriesDone are the entries read.
  ExportResult result;
  // The day the record started, when its header holds a calendar date.
  std::optional<std::chrono::year_month_day> date;
  // A reduced record's pixel columns in order, and each series' values over
  // all entries read; both empty when every entry is its own point.
  std::vector<SeriesColumn> columns;
  std::array<std::vector<ValueCount>, 2> distribution;
  // The summary line as the record list shows it (single-byte text).
  std::string summary;
  // The entries read: all of a record, or the stretch of a range read.
  EntryRange read;
  // Of a whole record: the event clock before every kClockStride-th entry
  // read, so that any stretch of it can be read on its own with its times.
  std::vector<EventClock::State> clocks;

  std::uint32_t entries() const { return result.entriesDone; }
};

inline constexpr std::uint32_t kClockStride = 4096;

// Reads the record's entries, every one as its own point when `columns` is 0.
// With more entries than `columns`, each column of entries keeps its lowest and
// highest value (an overflow counts as highest) and a gap where it holds an
// empty value, and the record keeps each column's tally and the distribution of
// its values; memory stays bounded by `columns`.
RecordSeries ReadRecordSeries(InputFile& recording, const ListedRecord& record, std::size_t columns,
                              Progress& progress);

// The entries of a record whose times lie from `low` to `high` seconds (a
// stretch, since times never go back), found with the record's series `whole`
// as ReadRecordSeries read it: by its points, or by its reduced columns and a
// read of the one or two columns where the stretch begins and ends.
EntryRange EntriesBetween(InputFile& recording, const ListedRecord& record,
                          const RecordSeries& whole, double low, double high, Progress& progress);

// The entries of `range`, read as ReadRecordSeries reads a whole record (every
// one its own point up to `columns`, else each pixel column's lowest and
// highest with the tallies and the distribution of the range's values), with
// the times a walk from the record's start gives them: its clock goes on from
// `whole`'s. Nothing to read where `whole` did not read that far.
RecordSeries ReadRecordRange(InputFile& recording, const ListedRecord& record,
                             const RecordSeries& whole, EntryRange range, std::size_t columns,
                             Progress& progress);

}  // namespace korvan
