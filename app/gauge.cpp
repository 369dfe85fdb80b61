#include "app/gauge.hpp"

#include <algorithm>
#include <limits>

#include <QPainter>

namespace korvan::app {

TCGauge::TCGauge(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(true);
}

void TCGauge::SetForeColor(const QColor& color) {
  foreColor_ = color;
  update();
}

void TCGauge::SetMaxValue(std::int64_t maximum) {
  if (maximum <= 0) return;
  maximum_ = maximum;
  shift_ = 0;
  while ((maximum_ >> shift_) > std::numeric_limits<int>::max()) ++shift_;
  setRange(0, static_cast<int>(maximum_ >> shift_));
  progress_ = std::min(progress_, maximum_);
  ShowProgress();
}

void TCGauge::SetProgress(std::int64_t value) {
  progress_ = std::clamp<std::int64_t>(value, 0, maximum_);
  ShowProgress();
}

int TCGauge::PercentDone() const {
  // progress_ * 100 could overflow for maxima near 2^63; the shown range cannot.
  const std::int64_t shownMax = maximum_ >> shift_;
  const std::int64_t shown = progress_ >> shift_;
  return shownMax == 0 ? 0 : static_cast<int>(shown * 100 / shownMax);
}

void TCGauge::ShowProgress() {
  setValue(static_cast<int>(progress_ >> shift_));
  update();
}

void TCGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  const QRect inside = rect().adjusted(1, 1, -1, -1);
  painter.fillRect(inside, Qt::white);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(frame);

  const std::int64_t shownMax = maximum_ >> shift_;
  const std::int64_t shown = progress_ >> shift_;
  const int filled =
      shownMax == 0 ? 0
                    : static_cast<int>(static_cast<double>(inside.width()) *
                                       static_cast<double>(shown) / static_cast<double>(shownMax));
  const QRect bar(inside.left(), inside.top(), filled, inside.height());
  painter.fillRect(bar, foreColor_);

  // The percentage in black on the white part and in white on the bar.
  const QString text = QStringLiteral("%1%").arg(PercentDone());
  painter.save();
  painter.setClipRect(inside.adjusted(filled, 0, 0, 0));
  painter.setPen(Qt::black);
  painter.drawText(inside, Qt::AlignCenter, text);
  painter.setClipRect(bar);
  painter.setPen(Qt::white);
  painter.drawText(inside, Qt::AlignCenter, text);
  painter.restore();
}

}  // namespace korvan::app
