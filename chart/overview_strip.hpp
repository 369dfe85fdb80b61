// The whole record in a strip under its chart, each pixel column's highest
// value as a bar, with the times the chart shows marked as a window over it:
// drag the window to pan, drag either of its edges to widen or narrow it, or
// press beside it to bring it there.
#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "chart/chart_view.hpp"

namespace korvan::chart {

class OverviewStrip final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 34;
  // Pixels from an edge of the window within which a press takes that edge.
  static constexpr int kEdgePixels = 5;

  // Under `view`, which outlives it.
  explicit OverviewStrip(ChartView& view, QWidget* parent = nullptr);

  // Where the window of the times shown lies, in the strip's pixels.
  QRectF ShownWindow() const;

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
  std::vector<double> heights_;  // per pixel of the plot's width
  Grip grip_ = Grip::None;
  double pressedAt_ = 0;  // the time at the press
  Range pressedShown_;    // the times shown then
};

}  // namespace korvan::chart
