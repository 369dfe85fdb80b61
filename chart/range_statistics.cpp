#include "chart/range_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "export/statistics/threshold_rule.hpp"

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

EventCount EventsAtOrAbove(const RecordSeries& record, std::size_t series, double threshold,
                           Range seconds) {
  EventCount out;
  if (series >= record.count) return out;
  const auto add = [&out](std::uint64_t n) {
    out.least += n;
    out.most += n;
  };
  const auto countOne = [&](const ColumnValue& v, std::uint64_t n) {
    if (AtOrAbove(v, threshold)) add(n);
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
  // Every overflow carries the limit, and a value beyond a float is +inf.
  const bool overflowReaches =
      record.limit && AtOrAbove({ColumnValue::State::Overflow, *record.limit}, threshold);
  const bool infiniteReaches =
      AtOrAbove({ColumnValue::State::Infinite, std::numeric_limits<double>::infinity()}, threshold);
  for (const SeriesColumn& c : columns) {
    const ValueTally& t = c.tally[series];
    if (infiniteReaches) add(t.infinite);
    if (overflowReaches) add(t.overflows);
    if (t.numbers == 0) continue;
    if (AtOrAbove({ColumnValue::State::Number, t.lowest}, threshold)) {
      add(t.numbers);
    } else if (AtOrAbove({ColumnValue::State::Number, t.highest}, threshold)) {
      // Its highest reaches it and its lowest does not: the rest could be either.
      out.least += 1;
      out.most += t.numbers - 1;
    }
  }
  return out;
}

}  // namespace korvan::chart
