#include "chart/range_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace korvan::chart {

namespace {

using State = ColumnValue::State;

// The pixel columns of a reduced record that hold an event of the range.
std::span<const SeriesColumn> ColumnsIn(const RecordSeries& record, Range seconds) {
  const auto& columns = record.columns;
  const auto first =
      std::lower_bound(columns.begin(), columns.end(), seconds.low,
                       [](const SeriesColumn& c, double low) { return c.lastSeconds < low; });
  const auto last =
      std::upper_bound(first, columns.end(), seconds.high,
                       [](double high, const SeriesColumn& c) { return high < c.firstSeconds; });
  return {first, last};
}

// The points of a series whose events lie in the range.
std::span<const SeriesPoint> PointsIn(const std::vector<SeriesPoint>& points, Range seconds) {
  const auto first =
      std::lower_bound(points.begin(), points.end(), seconds.low,
                       [](const SeriesPoint& p, double low) { return p.seconds < low; });
  const auto last =
      std::upper_bound(first, points.end(), seconds.high,
                       [](double high, const SeriesPoint& p) { return high < p.seconds; });
  return {first, last};
}

struct Sum {
  SeriesStatistics statistics;
  double sum = 0;
  void Add(const ValueTally& t) {
    statistics.numbers += t.numbers;
    statistics.overflows += t.overflows;
    statistics.infinite += t.infinite;
    statistics.empty += t.empty;
    sum += t.sum;
    if (t.numbers > 0) {
      statistics.lowest =
          std::isnan(statistics.lowest) ? t.lowest : std::min(statistics.lowest, t.lowest);
      statistics.highest =
          std::isnan(statistics.highest) ? t.highest : std::max(statistics.highest, t.highest);
    }
  }
  SeriesStatistics Done() const {
    SeriesStatistics out = statistics;
    if (out.numbers > 0) out.mean = sum / static_cast<double>(out.numbers);
    return out;
  }
};

}  // namespace

RangeStatistics StatisticsOf(const RecordSeries& record, Range seconds) {
  RangeStatistics out;
  if (record.count == 0) return out;
  std::array<Sum, 2> sums;
  if (record.columns.empty()) {
    const auto points = PointsIn(record.series[0], seconds);
    if (points.empty()) return out;
    out.events = points.size();
    out.firstEvent = points.front().eventNumber;
    out.lastEvent = points.back().eventNumber;
    out.firstSeconds = points.front().seconds;
    out.lastSeconds = points.back().seconds;
    for (std::size_t s = 0; s < record.count; ++s) {
      for (const SeriesPoint& p : PointsIn(record.series[s], seconds)) {
        ValueTally one;
        one.Add(p.value);
        sums[s].Add(one);
      }
    }
  } else {
    const auto columns = ColumnsIn(record, seconds);
    if (columns.empty()) return out;
    out.wholeColumns = true;
    out.firstEvent = columns.front().firstEvent;
    out.lastEvent = columns.back().lastEvent;
    out.firstSeconds = columns.front().firstSeconds;
    out.lastSeconds = columns.back().lastSeconds;
    out.events = out.lastEvent - out.firstEvent + 1;
    for (const SeriesColumn& c : columns) {
      for (std::size_t s = 0; s < record.count; ++s) sums[s].Add(c.tally[s]);
    }
  }
  for (std::size_t s = 0; s < record.count; ++s) out.series[s] = sums[s].Done();
  return out;
}

EventCount EventsAbove(const RecordSeries& record, std::size_t series, double threshold,
                       Range seconds) {
  EventCount out;
  if (series >= record.count) return out;
  // An overflow is above the limit; below the threshold only when the limit is.
  const bool overflowAbove = !(record.limit && threshold >= *record.limit);
  const auto countOne = [&](const ColumnValue& v, std::uint64_t n) {
    switch (v.state) {
      case State::None:
        return;
      case State::Overflow:
        if (overflowAbove) out.least += n;
        out.most += n;
        return;
      case State::Number:
        if (v.value > threshold) {
          out.least += n;
          out.most += n;
        }
        return;
      case State::Infinite:
        // Beyond a float: above any threshold (drawn at the top).
        out.least += n;
        out.most += n;
        return;
    }
  };
  if (record.columns.empty()) {
    for (const SeriesPoint& p : PointsIn(record.series[series], seconds)) countOne(p.value, 1);
    return out;
  }
  const auto columns = ColumnsIn(record, seconds);
  if (columns.size() == record.columns.size()) {
    // The whole record: its distribution counts every value.
    for (const ValueCount& v : record.distribution[series]) countOne(v.value, v.count);
    return out;
  }
  for (const SeriesColumn& c : columns) {
    const ValueTally& t = c.tally[series];
    // Beyond a float: above any threshold (drawn at the top).
    out.least += t.infinite;
    out.most += t.infinite;
    if (overflowAbove) out.least += t.overflows;
    out.most += t.overflows;
    if (t.numbers == 0) continue;
    if (t.lowest > threshold) {
      out.least += t.numbers;
      out.most += t.numbers;
    } else if (t.highest > threshold) {
      // Its highest is above and its lowest is not: the rest could be either.
      out.least += 1;
      out.most += t.numbers - 1;
    }
  }
  return out;
}

}  // namespace korvan::chart
