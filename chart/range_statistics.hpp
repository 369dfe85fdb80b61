// What the events of a shown time range hold: how many there are, each
// series' lowest, highest and mean value, and how many reach a threshold (lie
// at or above it, as the statistics count).
//
// A record with every event among its points is counted event by event. A
// reduced record is counted from the tallies its pixel columns keep, over
// every column the range touches; its threshold count is exact where a column
// lies wholly at or above the threshold or below it, and over the whole record from the
// distribution of its values, and otherwise given as the least and the most it
// can be.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "chart/view_range.hpp"
#include "export/views/record_series.hpp"

namespace korvan::chart {

struct SeriesStatistics {
  std::uint64_t numbers = 0;  // finite numbers: what the lowest, highest and mean are of
  std::uint64_t overflows = 0;
  std::uint64_t infinite = 0;
  std::uint64_t empty = 0;
  double lowest = std::numeric_limits<double>::quiet_NaN();
  double highest = std::numeric_limits<double>::quiet_NaN();
  double mean = std::numeric_limits<double>::quiet_NaN();
};

struct RangeStatistics {
  std::uint64_t events = 0;  // what the statistics are of: events first to last
  std::uint32_t firstEvent = 0;
  std::uint32_t lastEvent = 0;
  double firstSeconds = 0;
  double lastSeconds = 0;
  bool wholeColumns = false;  // of the whole pixel columns the range touches
  std::array<SeriesStatistics, 2> series{};
};

RangeStatistics StatisticsOf(const RecordSeries& record, Range seconds);

// How many events of a series lie at or above a threshold (AtOrAbove): at least
// `least`, at most `most`.
struct EventCount {
  std::uint64_t least = 0;
  std::uint64_t most = 0;
  bool exact() const { return least == most; }
  bool operator==(const EventCount&) const = default;
};

EventCount EventsAtOrAbove(const RecordSeries& record, std::size_t series, double threshold,
                           Range seconds);

}  // namespace korvan::chart
