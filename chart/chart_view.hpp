// A record's chart to work with: drag a rectangle to zoom into it, turn the
// wheel to zoom the time (with Ctrl the values), drag with the middle button or
// with Ctrl to pan, the arrow keys pan and + and - zoom; hovering an event's
// point shows its number, time and value, and a click on it says which it is.
// A click places cursor 1 on the event under the mouse (or the one nearest
// in time), Shift+click cursor 2; the time and value under the mouse are
// read out in the plot's corner.
#pragma once

#include <memory>

#include <QChartView>
#include <QLabel>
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
  // The time and value under the mouse, as read out ("" when it is off the plot).
  QString Readout() const { return readout_.isVisible() ? readout_.text() : QString(); }

 signals:
  // A click on an event's point (a press and release without a drag).
  void PointClicked(const korvan::chart::ChartHit& hit);
  // A cursor placed by a click.
  void CursorPlaced(std::size_t which);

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
  // The readout of the time and value at the mouse, or none off the plot.
  void ReadOut(QPoint viewportPosition);
  // A click's cursor: on the event hit, else the one nearest in time.
  void PlaceCursor(QPoint viewportPosition, Qt::KeyboardModifiers modifiers,
                   const std::optional<ChartHit>& hit);

  PreviewChart* chart_;  // owned by the view
  Drag drag_ = Drag::None;
  QPoint dragFrom_;
  QPoint panAt_;
  QRubberBand band_{QRubberBand::Rectangle, viewport()};
  QLabel readout_{viewport()};
  QPoint readAt_;  // where the mouse was read out last
};

}  // namespace korvan::chart
