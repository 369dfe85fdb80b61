// How many events a stretch of a record holds per minute or per hour: the
// density trace under a dense record's chart, which shows where the events
// crowd and where the monitor was quiet, as the bands of each pixel column's
// lowest to highest value cannot. Bins of whole minutes, or of whole hours
// where minutes would be narrower than kLeastBinPixels, and of several
// where one would still be; a reduced record's pixel column spreads its
// events evenly over its time.
#pragma once

#include <vector>

#include "chart/view_range.hpp"
#include "export/views/record_series.hpp"

namespace korvan::chart {

inline constexpr double kLeastBinPixels = 3;

struct EventDensity {
  double unitSeconds = 60;     // the rate's unit: a minute or an hour
  double binSeconds = 60;      // a whole number of units, from midnight of the first day
  double firstBin = 0;         // the seconds where bins[0] begins
  std::vector<double> events;  // per bin; a spread column gives parts of events
  double highest = 0;          // the highest rate, events per unit

  double Rate(std::size_t bin) const { return events[bin] * unitSeconds / binSeconds; }
  bool perHour() const { return unitSeconds == 3600; }
};

// The density of the events of `record` (a whole read or a range read) from
// `seconds.low` to `seconds.high`, for a trace `pixels` wide.
EventDensity DensityOf(const RecordSeries& record, Range seconds, double pixels);

}  // namespace korvan::chart
