// Where a strip under a chart draws its times: across the same pixels as the
// chart's plot area above it, so that a time lies under its place in the plot.
#pragma once

#include <QWidget>

#include "chart/chart_view.hpp"
#include "chart/view_range.hpp"

namespace korvan::chart {

struct StripSpan {
  double left = 0;  // in the strip's coordinates
  double right = 1;
  double width() const { return right - left; }
  // The x of a time in `shown`, and the time at an x.
  double X(double seconds, Range shown) const {
    return left + (seconds - shown.low) / shown.span() * width();
  }
  double Seconds(double x, Range shown) const {
    return shown.low + (x - left) / width() * shown.span();
  }
};

// The plot area's left and right in `strip`'s coordinates; the strip's whole
// width before the chart is laid out.
StripSpan PlotSpanIn(const ChartView& view, const QWidget& strip);

}  // namespace korvan::chart
