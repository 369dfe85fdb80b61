#include "chart/density_strip.hpp"

#include <algorithm>
#include <cmath>

#include <QLocale>
#include <QPainter>

#include "chart/strip_geometry.hpp"

namespace korvan::chart {

namespace {

const QColor kBarColour(0x5A, 0x6E, 0x8C);
const QColor kFrameColour(0xC8, 0xC8, 0xC8);
constexpr int kTopRoom = 4;

}  // namespace

DensityStrip::DensityStrip(ChartView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("DensityStrip"));
  setFixedHeight(kHeight);
  PreviewChart* chart = view_.Chart();
  connect(chart, &PreviewChart::ShownRangeChanged, this, &DensityStrip::Recount);
  connect(chart, &PreviewChart::DetailChanged, this, &DensityStrip::Recount);
  connect(chart, &QChart::plotAreaChanged, this, &DensityStrip::Recount);
  Recount();
}

QString DensityStrip::RateText() const {
  return density_.perHour() ? tr("events per hour") : tr("events per minute");
}

void DensityStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Recount();
}

void DensityStrip::Recount() {
  const PreviewChart* chart = view_.Chart();
  const Range shown = chart->timeView().shown();
  // The range read again for what is shown, where there is one.
  const RecordSeries& source = chart->detail() != nullptr && chart->detailRange() == shown
                                   ? *chart->detail()
                                   : chart->record();
  density_ = DensityOf(source, shown, PlotSpanIn(view_, *this).width());
  setToolTip(tr("%1 of the times shown; the highest: %2")
                 .arg(RateText(), QLocale().toString(density_.highest, 'f', 1)));
  update();
}

void DensityStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const StripSpan span = PlotSpanIn(view_, *this);
  const Range shown = view_.Chart()->timeView().shown();
  const double bottom = height() - 1;
  const double top = kTopRoom;
  painter.setPen(kFrameColour);
  painter.drawRect(QRectF(span.left, top, span.width(), bottom - top));
  if (density_.highest > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBarColour);
    for (std::size_t b = 0; b < density_.events.size(); ++b) {
      const double from = density_.firstBin + static_cast<double>(b) * density_.binSeconds;
      const double x0 = std::max(span.left, span.X(from, shown));
      const double x1 = std::min(span.right, span.X(from + density_.binSeconds, shown));
      const double h = density_.Rate(b) / density_.highest * (bottom - top);
      if (x1 > x0 && h > 0) painter.drawRect(QRectF(x0, bottom - h, x1 - x0, h));
    }
  }
  // Left of the bars, where the value axis's labels stand above: the
  // highest rate and its unit.
  painter.setPen(palette().color(QPalette::WindowText));
  const QRectF words(0, 0, std::max(0.0, span.left - 6), height());
  const QString highest = QLocale().toString(std::round(density_.highest * 10) / 10, 'g', 6);
  painter.drawText(words, Qt::AlignRight | Qt::AlignTop,
                   density_.perHour() ? tr("%1 /h").arg(highest) : tr("%1 /min").arg(highest));
  painter.drawText(words, Qt::AlignRight | Qt::AlignBottom, tr("events"));
}

}  // namespace korvan::chart
