// A record's chart to work with: drag a rectangle to zoom into it, turn the
// wheel to zoom the time (with Ctrl the values), drag with the middle button or
// with Ctrl to pan, the arrow keys pan and + and - zoom; hovering an event's
// point shows its number, time and value, and a click on it says which it is.
#pragma once

#include <memory>

#include <QChartView>
#include <QPoint>
#include <QRubberBand>

#include "chart/preview_chart.hpp"

namespace korvan::chart {

class ChartView final : public QChartView {
  Q_OBJECT

 public:
  // Pixels from a point within which hovering shows it.
  static constexpr double kHoverRadius = 8;
  // A drag narrower than this zooms the other axis only; smaller both ways, none.
  static constexpr int kLeastDrag = 8;

  explicit ChartView(std::unique_ptr<PreviewChart> chart, QWidget* parent = nullptr);

  PreviewChart* Chart() const { return chart_; }
  // The picture of the chart as it stands.
  QImage Picture();

 signals:
  // A click on an event's point (a press and release without a drag).
  void PointClicked(const korvan::chart::ChartHit& hit);

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class Drag { None, Zoom, Pan };

  QPointF ChartPosition(QPoint viewportPosition) const;
  // Shows or hides the tooltip of the point under the mouse; true when shown.
  bool ShowToolTip(QPoint viewportPosition, QPoint globalPosition);
  void CancelDrag();

  PreviewChart* chart_;  // owned by the view
  Drag drag_ = Drag::None;
  QPoint dragFrom_;
  QPoint panAt_;
  QRubberBand band_{QRubberBand::Rectangle, viewport()};
};

}  // namespace korvan::chart
