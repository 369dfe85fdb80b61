#include "chart/event_density.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace korvan::chart {

namespace {

constexpr double kMinute = 60;
constexpr double kHour = 3600;
// The most bins a trace has, however wide.
constexpr double kMostBins = 20000;
// Bins of several units: 1, 2, 5, 10, 15 or 30 minutes; 1, 2, 3, 6, 12 or
// 24 hours, and days beyond.
constexpr std::array<double, 6> kMinuteSteps{1, 2, 5, 10, 15, 30};
constexpr std::array<double, 6> kHourSteps{1, 2, 3, 6, 12, 24};

double BinUnits(double units, double bins, const std::array<double, 6>& steps) {
  const double rough = units / bins;
  for (const double step : steps) {
    if (step >= rough) return step;
  }
  return std::ceil(rough / steps.back()) * steps.back();
}

}  // namespace

EventDensity DensityOf(const RecordSeries& record, Range seconds, double pixels) {
  EventDensity out;
  if (!(seconds.span() > 0) || !std::isfinite(seconds.span()) || record.count == 0) return out;
  const double bins = std::clamp(std::floor(pixels / kLeastBinPixels), 1.0, kMostBins);
  const double minutes = seconds.span() / kMinute;
  if (minutes <= bins) {
    out.unitSeconds = kMinute;
    out.binSeconds = kMinute;
  } else if (minutes <= bins * kMinuteSteps.back()) {
    out.unitSeconds = kMinute;
    out.binSeconds = kMinute * BinUnits(minutes, bins, kMinuteSteps);
  } else {
    out.unitSeconds = kHour;
    out.binSeconds = kHour * BinUnits(seconds.span() / kHour, bins, kHourSteps);
  }
  out.firstBin = std::floor(seconds.low / out.binSeconds) * out.binSeconds;
  const auto count = static_cast<std::size_t>(
      std::max(1.0, std::ceil((seconds.high - out.firstBin) / out.binSeconds)));
  out.events.assign(count, 0);
  const auto binOf = [&](double t) {
    const double b = std::floor((t - out.firstBin) / out.binSeconds);
    return static_cast<std::size_t>(std::clamp(b, 0.0, static_cast<double>(count - 1)));
  };
  if (record.columns.empty()) {
    // Every event is a point.
    for (const SeriesPoint& p : record.series[0]) {
      if (seconds.Contains(p.seconds)) out.events[binOf(p.seconds)] += 1;
    }
  } else {
    for (const SeriesColumn& c : record.columns) {
      if (c.lastSeconds < seconds.low || c.firstSeconds > seconds.high) continue;
      const double n = static_cast<double>(c.lastEvent - c.firstEvent) + 1;
      const double span = c.lastSeconds - c.firstSeconds;
      if (!(span > 0)) {
        out.events[binOf(c.firstSeconds)] += n;
        continue;
      }
      // Spread over its time, the part within the range.
      const double from = std::max(c.firstSeconds, seconds.low);
      const double to = std::min(c.lastSeconds, seconds.high);
      for (std::size_t b = binOf(from); b <= binOf(to); ++b) {
        const double low = std::max(from, out.firstBin + static_cast<double>(b) * out.binSeconds);
        const double high =
            std::min(to, out.firstBin + static_cast<double>(b + 1) * out.binSeconds);
        if (high > low) out.events[b] += n * (high - low) / span;
      }
    }
  }
  for (std::size_t b = 0; b < count; ++b) out.highest = std::max(out.highest, out.Rate(b));
  return out;
}

}  // namespace korvan::chart
