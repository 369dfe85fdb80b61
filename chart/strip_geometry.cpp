#include "chart/strip_geometry.hpp"

namespace korvan::chart {

StripSpan PlotSpanIn(const ChartView& view, const QWidget& strip) {
  const PreviewChart* chart = view.Chart();
  const QRectF area = chart->plotArea();
  if (!(area.width() > 0)) return {0, static_cast<double>(strip.width())};
  const QPointF left = view.mapFromScene(chart->mapToScene(area.topLeft()));
  const QPointF right = view.mapFromScene(chart->mapToScene(area.topRight()));
  // Through the window both lie in.
  const QWidget* window = strip.window();
  if (window != view.window()) return {0, static_cast<double>(strip.width())};
  const QPoint origin = strip.mapFrom(window, view.viewport()->mapTo(window, QPoint(0, 0)));
  return {left.x() + origin.x(), right.x() + origin.x()};
}

}  // namespace korvan::chart
