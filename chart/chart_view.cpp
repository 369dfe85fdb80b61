#include "chart/chart_view.hpp"

#include "chart/si_prefix.hpp"
#include "chart/time_axis.hpp"

#include <cmath>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

namespace korvan::chart {

namespace {

// What an arrow key pans and + or - zooms, as a part of the shown span.
constexpr double kKeyPan = 0.1;
constexpr double kKeyZoom = 0.8;
// Significant digits of the value read out under the mouse.
constexpr int kReadoutDigits = 4;

bool PansWith(const QMouseEvent& event) {
  return event.button() == Qt::MiddleButton ||
         (event.button() == Qt::LeftButton && (event.modifiers() & Qt::ControlModifier));
}

}  // namespace

ChartView::ChartView(std::unique_ptr<PreviewChart> chart, QWidget* parent)
    // Given at construction: a chart set later would orphan the view's own.
    : QChartView(chart.get(), parent), chart_(chart.release()) {
  setRenderHint(QPainter::Antialiasing);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  band_.hide();
  readout_.setObjectName(QStringLiteral("ChartReadout"));
  readout_.setAttribute(Qt::WA_TransparentForMouseEvents);
  readout_.setStyleSheet(
      QStringLiteral("QLabel { background: rgba(255, 255, 255, 220); border: 1px solid #b0b0b0; "
                     "padding: 1px 4px; }"));
  readout_.hide();
  // A zoom or pan under a still mouse puts another time and value under it.
  connect(chart_, &PreviewChart::ShownRangeChanged, this, [this] {
    if (readout_.isVisible()) ReadOut(readAt_);
  });
}

QImage ChartView::Picture() {
  band_.hide();
  readout_.hide();
  return grab().toImage();
}

void ChartView::ReadOut(QPoint viewportPosition) {
  readAt_ = viewportPosition;
  const QPointF at = ChartPosition(viewportPosition);
  const QRectF area = chart_->plotArea();
  if (!area.contains(at)) {
    readout_.hide();
    return;
  }
  const QPointF value = chart_->ValueAt(at);
  const RecordSeries& record = chart_->record();
  readout_.setText(
      tr("%1   %2").arg(EventTimeText(std::floor(value.x()), record.date),
                        SiText(value.y(), LabelUnitOf(record.unit), kReadoutDigits).trimmed()));
  readout_.adjustSize();
  // In the plot's top right corner.
  const QPoint corner = mapFromScene(chart_->mapToScene(area.topRight()));
  readout_.move(corner.x() - readout_.width() - 2, corner.y() + 2);
  readout_.show();
  readout_.raise();
}

void ChartView::PlaceCursor(QPoint viewportPosition, Qt::KeyboardModifiers modifiers,
                            const std::optional<ChartHit>& hit) {
  const std::size_t which = (modifiers & Qt::ShiftModifier) ? 1 : 0;
  std::optional<ChartPoint> at = hit ? chart_->EventOf(*hit) : std::nullopt;
  if (!at) at = chart_->EventNearTime(chart_->ValueAt(ChartPosition(viewportPosition)).x());
  if (!at) return;
  chart_->SetCursor(which, at);
  emit CursorPlaced(which);
}

QPointF ChartView::ChartPosition(QPoint viewportPosition) const {
  return chart_->mapFromScene(mapToScene(viewportPosition));
}

bool ChartView::ShowToolTip(QPoint viewportPosition, QPoint globalPosition) {
  const std::optional<ChartHit> hit =
      chart_->PointNear(ChartPosition(viewportPosition), kHoverRadius);
  if (!hit) {
    QToolTip::hideText();
    return false;
  }
  // Kept while the mouse stays near the point; the view's own tooltip handling
  // (which knows of no tooltip in the chart) would hide it otherwise.
  const QPoint at = mapFromScene(chart_->mapToScene(hit->position));
  const int r = static_cast<int>(kHoverRadius);
  QToolTip::showText(globalPosition, chart_->ToolTip(*hit), viewport(),
                     QRect(at - QPoint(r, r), at + QPoint(r, r)));
  return true;
}

bool ChartView::event(QEvent* event) {
  // Esc while dragging ends the drag, not the window.
  if (event->type() == QEvent::ShortcutOverride && drag_ != Drag::None &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    event->accept();
    return true;
  }
  return QChartView::event(event);
}

bool ChartView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    if (!ShowToolTip(help->pos(), help->globalPos())) event->ignore();
    return true;
  }
  if (event->type() == QEvent::Leave) {
    QToolTip::hideText();
    readout_.hide();
  }
  return QChartView::viewportEvent(event);
}

void ChartView::mousePressEvent(QMouseEvent* event) {
  if (drag_ == Drag::None && PansWith(*event)) {
    drag_ = Drag::Pan;
    panAt_ = event->position().toPoint();
    viewport()->setCursor(Qt::ClosedHandCursor);
    QToolTip::hideText();
    event->accept();
    return;
  }
  if (drag_ == Drag::None && event->button() == Qt::LeftButton) {
    drag_ = Drag::Zoom;
    dragFrom_ = event->position().toPoint();
    band_.setGeometry(QRect(dragFrom_, QSize()));
    band_.show();
    QToolTip::hideText();
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  ReadOut(at);
  switch (drag_) {
    case Drag::Zoom:
      band_.setGeometry(QRect(dragFrom_, at).normalized());
      break;
    case Drag::Pan: {
      const QRectF area = chart_->plotArea();
      const QPoint moved = at - panAt_;
      panAt_ = at;
      if (area.width() > 0 && area.height() > 0) {
        // The chart follows the mouse: dragging right shows earlier times.
        chart_->PanBy(-moved.x() / area.width(), moved.y() / area.height());
      }
      break;
    }
    case Drag::None:
      if (event->buttons() == Qt::NoButton) {
        ShowToolTip(at, event->globalPosition().toPoint());
      }
      QChartView::mouseMoveEvent(event);
      return;
  }
  event->accept();
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_ == Drag::Zoom && event->button() == Qt::LeftButton) {
    const QRect band = QRect(dragFrom_, event->position().toPoint()).normalized();
    CancelDrag();
    Qt::Orientations axes;
    if (band.width() >= kLeastDrag) axes |= Qt::Horizontal;
    if (band.height() >= kLeastDrag) axes |= Qt::Vertical;
    if (axes != Qt::Orientations()) {
      chart_->ZoomTo(QRectF(ChartPosition(band.topLeft()), ChartPosition(band.bottomRight())),
                     axes);
    } else {
      const QPoint at = event->position().toPoint();
      const auto hit = chart_->PointNear(ChartPosition(at), kHoverRadius);
      PlaceCursor(at, event->modifiers(), hit);
      if (hit) emit PointClicked(*hit);
    }
    event->accept();
    return;
  }
  if (drag_ == Drag::Pan) {
    CancelDrag();
    chart_->EndRun();  // the next drag is a step of its own
    event->accept();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

void ChartView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) {
    event->ignore();
    return;
  }
  const Qt::Orientations axes =
      (event->modifiers() & Qt::ControlModifier) ? Qt::Vertical : Qt::Horizontal;
  chart_->ZoomAt(ChartPosition(event->position().toPoint()), WheelFactor(delta), axes);
  event->accept();
}

void ChartView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      if (drag_ == Drag::None) break;
      CancelDrag();
      event->accept();
      return;
    case Qt::Key_Left:
      chart_->PanBy(-kKeyPan, 0);
      return;
    case Qt::Key_Right:
      chart_->PanBy(kKeyPan, 0);
      return;
    case Qt::Key_Up:
      chart_->PanBy(0, kKeyPan);
      return;
    case Qt::Key_Down:
      chart_->PanBy(0, -kKeyPan);
      return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      chart_->ZoomAt(chart_->plotArea().center(), kKeyZoom, Qt::Horizontal);
      return;
    case Qt::Key_Minus:
      chart_->ZoomAt(chart_->plotArea().center(), 1 / kKeyZoom, Qt::Horizontal);
      return;
    default:
      break;
  }
  QChartView::keyPressEvent(event);
}

void ChartView::CancelDrag() {
  drag_ = Drag::None;
  band_.hide();
  viewport()->unsetCursor();
}

}  // namespace korvan::chart
