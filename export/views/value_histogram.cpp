#include "export/views/value_histogram.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace korvan {

namespace {

using State = ColumnValue::State;

// The distribution's order: numbers by value, then overflows, values beyond a
// float and empty ones.
int Rank(State s) {
  switch (s) {
    case State::Number:
      return 0;
    case State::Overflow:
      return 1;
    case State::Infinite:
      return 2;
    case State::None:
      return 3;
  }
  return 3;
}

}  // namespace

std::vector<ValueCount> DistributionOf(const RecordSeries& whole, std::size_t series) {
  if (series >= whole.count) return {};
  if (!whole.columns.empty()) return whole.distribution[series];
  // Every event is a point of its own.
  std::map<std::tuple<int, double>, ValueCount> counted;
  for (const SeriesPoint& p : whole.series[series]) {
    const double value = p.value.state == State::None ? 0 : p.value.value;
    ValueCount& c = counted[{Rank(p.value.state), value}];
    c.value = p.value;
    ++c.count;
  }
  std::vector<ValueCount> out;
  out.reserve(counted.size());
  for (const auto& [key, c] : counted) out.push_back(c);
  return out;
}

Histogram HistogramOf(std::span<const ValueCount> values, std::size_t bins, bool log) {
  Histogram h;
  h.log = log;
  double least = std::numeric_limits<double>::infinity();
  double largest = -std::numeric_limits<double>::infinity();
  for (const ValueCount& v : values) {
    switch (v.value.state) {
      case State::Number:
        if (log && !(v.value.value > 0)) {
          h.outside += v.count;
          continue;
        }
        least = std::min(least, v.value.value);
        largest = std::max(largest, v.value.value);
        break;
      case State::Overflow:
        h.overflows += v.count;
        break;
      case State::Infinite:
        h.infinite += v.count;
        break;
      case State::None:
        h.none += v.count;
        break;
    }
  }
  if (bins == 0 || !(least <= largest)) return h;
  const auto scale = [log](double v) { return log ? std::log10(v) : v; };
  const double low = scale(least);
  const double high = scale(largest);
  // One value alone: one bin of it.
  if (!(high > low)) bins = 1;
  const double width = bins == 1 ? 0 : (high - low) / static_cast<double>(bins);
  h.edges.resize(bins + 1);
  for (std::size_t i = 0; i <= bins; ++i) {
    const double at = i == bins ? high : low + width * static_cast<double>(i);
    h.edges[i] = log ? std::pow(10.0, at) : at;
  }
  h.edges.front() = least;
  h.edges.back() = largest;
  h.counts.assign(bins, 0);
  for (const ValueCount& v : values) {
    if (v.value.state != State::Number || (log && !(v.value.value > 0))) continue;
    const double at = width > 0 ? (scale(v.value.value) - low) / width : 0;
    const auto bin = std::min(bins - 1, static_cast<std::size_t>(std::max(0.0, std::floor(at))));
    h.counts[bin] += v.count;
  }
  return h;
}

std::vector<Exceedance> ExceedanceOf(std::span<const ValueCount> values) {
  std::vector<Exceedance> points;
  for (const ValueCount& v : values) {
    if (v.value.state == State::None || std::isnan(v.value.value)) continue;
    points.push_back({v.value.value, v.count});
  }
  std::sort(points.begin(), points.end(),
            [](const Exceedance& a, const Exceedance& b) { return a.value > b.value; });
  std::vector<Exceedance> out;
  std::uint64_t total = 0;
  for (const Exceedance& p : points) {
    total += p.events;
    if (!out.empty() && out.back().value == p.value) {
      out.back().events = total;
    } else {
      out.push_back({p.value, total});
    }
  }
  return out;
}

}  // namespace korvan
