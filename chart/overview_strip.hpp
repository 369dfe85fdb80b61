// The whole record in a strip under its chart, with the times the chart
// shows marked as a window over it: drag the window to pan, drag either of
// its edges to widen or narrow it, or press beside it to bring it there. A
// dense record (more events than pixel columns) is drawn as its density
// trace, its events per minute or per hour as bars, the highest rate written
// beside them; another as each pixel column's highest value.
#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "chart/chart_view.hpp"
#include "chart/event_density.hpp"

namespace korvan::chart {

class OverviewStrip final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 28;
  // Pixels from an edge of the window within which a press takes that edge.
  static constexpr int kEdgePixels = 5;

  // Under `view`, which outlives it.
  explicit OverviewStrip(ChartView& view, QWidget* parent = nullptr);

  // Where the window of the times shown lies, in the strip's pixels.
  QRectF ShownWindow() const;
  // A dense record's density, drawn; nothing for another.
  const std::optional<EventDensity>& density() const { return density_; }
  // Its highest rate as written beside it: "7,812 /min".
  QString RateText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  enum class Grip { None, Move, Left, Right };

  Grip GripAt(double x) const;
  // Each pixel column's highest value, as a part of the strip's height.
  void Outline();

  ChartView& view_;
  std::vector<double> heights_;  // per pixel of the plot's width, a part of the strip's
  std::optional<EventDensity> density_;
  Grip grip_ = Grip::None;
  double pressedAt_ = 0;  // the time at the press
  Range pressedShown_;    // the times shown then
};

}  // namespace korvan::chart
