// How a record's values are spread: a histogram of its numbers (bins of one
// width, or of one ratio where the values span decades) and its exceedance
// curve, the events at or above each value (AtOrAbove, as the statistics
// count them: an overflow at its limit, a value beyond a float above all).
// Both are made of the distribution a whole read of the record counts
// (RecordSeries::distribution), or of its points where it kept every event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "export/views/record_series.hpp"
#include "export/views/value_distribution.hpp"

namespace korvan {

// Each distinct value of a series over the whole record, with its count.
std::vector<ValueCount> DistributionOf(const RecordSeries& whole, std::size_t series);

struct Histogram {
  bool log = false;           // bins of one ratio, the edges' logarithms of one width
  std::vector<double> edges;  // bin i: from edges[i] (included) to edges[i + 1]; the last's
                              // end included
  std::vector<std::uint64_t> counts;
  std::uint64_t outside = 0;  // numbers a logarithmic histogram has no bin for (≤ 0)
  std::uint64_t overflows = 0;
  std::uint64_t infinite = 0;
  std::uint64_t none = 0;
};

// The numbers in `bins` bins from the least to the largest (from the least
// above zero, with `log`); no bins without a number.
Histogram HistogramOf(std::span<const ValueCount> values, std::size_t bins, bool log);

// A point of the exceedance curve: `events` lie at or above `value`.
struct Exceedance {
  double value = 0;
  std::uint64_t events = 0;
  bool operator==(const Exceedance&) const = default;
};
// At each distinct value (an overflow's its limit, beyond a float +inf),
// largest first; empty values are at or above nothing.
std::vector<Exceedance> ExceedanceOf(std::span<const ValueCount> values);

}  // namespace korvan
