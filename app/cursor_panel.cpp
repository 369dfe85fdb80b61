#include "app/cursor_panel.hpp"

#include <cmath>

#include "app/message_text.hpp"
#include "chart/number_text.hpp"
#include "chart/si_prefix.hpp"
#include "chart/time_axis.hpp"

namespace korvan::app {

namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

QString Two(std::int64_t v) {
  return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString DurationText(double seconds) {
  const auto s = static_cast<std::int64_t>(std::llround(std::abs(seconds)));
  const QString sign = seconds < 0 ? QStringLiteral("−") : QString();
  if (s < kMinute) return sign + CursorPanel::tr("%1 s").arg(s);
  if (s < kHour) return sign + CursorPanel::tr("%1 min %2 s").arg(s / 60).arg(Two(s % 60));
  if (s < kDay) {
    return sign +
           CursorPanel::tr("%1 h %2 min %3 s").arg(s / 3600).arg(Two(s / 60 % 60), Two(s % 60));
  }
  return sign + CursorPanel::tr("%1 d %2 h %3 min")
                    .arg(s / 86400)
                    .arg(Two(s / 3600 % 24), Two(s / 60 % 60));
}

CursorPanel::CursorPanel(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("CursorPanel"));
  setTitle(tr("Cursors"));
  for (QLabel* label : {&cursors_, &between_}) {
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout_.addWidget(label);
  }
  cursors_.setObjectName(QStringLiteral("CursorPlaces"));
  between_.setObjectName(QStringLiteral("CursorsBetween"));
  layout_.addStretch(1);
}

void CursorPanel::ShowCursors(const chart::PreviewChart& chart) {
  const RecordSeries& record = chart.record();
  const chart::LabelUnit unit = chart::LabelUnitOf(record.unit);
  QStringList lines;
  for (std::size_t which = 0; which < chart::kCursors; ++which) {
    const std::optional<chart::ChartPoint>& at = chart.cursor(which);
    if (!at) continue;
    lines.append(tr("%1: event %2, %3, %4 %5")
                     .arg(which + 1)
                     .arg(GroupedCount(at->event.eventNumber))
                     .arg(at->event.timed ? chart::EventTimeText(at->event.seconds, record.date)
                                          : tr("no time of day"))
                     .arg(chart::PreviewChart::ColumnName(at->column, record.count).toLower(),
                          chart::ValueText(at->event.value, unit, record.limit)));
  }
  const std::optional<chart::ChartPoint>& a = chart.cursor(0);
  const std::optional<chart::ChartPoint>& b = chart.cursor(1);
  if (a && b) {
    QString delta = tr("From 1 to 2: %1").arg(DurationText(b->event.seconds - a->event.seconds));
    if (a->event.value.state == ColumnValue::State::Number &&
        b->event.value.state == ColumnValue::State::Number) {
      const double by = b->event.value.value - a->event.value.value;
      delta +=
          tr(", %1%2").arg(by > 0 ? QStringLiteral("+") : QString(), chart::NumberText(by, unit));
    }
    lines.append(delta);
    between_.setText(tr("Counting the events between them…"));
  } else {
    between_.setText(lines.isEmpty() ? tr("Click the chart for cursor 1, Shift+click for cursor 2")
                                     : tr("Shift+click the chart for cursor 2"));
  }
  cursors_.setText(lines.join(QLatin1Char('\n')));
}

void CursorPanel::ShowBetween(const RecordStatistics& between) {
  const chart::LabelUnit unit = chart::LabelUnitOf(between.unit);
  QString text = between.events == 1
                     ? tr("Between them: 1 event")
                     : tr("Between them: %1 events").arg(GroupedCount(between.events));
  if (between.first.event != 0 && between.events > 1) {
    text +=
        tr(", %1 to %2").arg(GroupedCount(between.first.event), GroupedCount(between.last.event));
  }
  for (std::size_t c = 0; c < between.columns.size(); ++c) {
    const ColumnStatistics& s = between.columns[c];
    const QString name =
        chart::PreviewChart::ColumnName(c, between.columns.size()) + QStringLiteral(": ");
    if (s.numbers == 0) {
      text += QStringLiteral("\n") + name + tr("no number");
      continue;
    }
    text += QStringLiteral("\n") + name +
            tr("lowest %1, highest %2, mean %3, median %4")
                .arg(chart::ValueText(s.least.value, unit, between.limit),
                     chart::ValueText(s.largest.value, unit, between.limit),
                     chart::ValueText(s.mean, unit, between.limit),
                     chart::ValueText(s.median, unit, between.limit));
    if (s.overflows > 0) text += tr(", %1 overflows").arg(GroupedCount(s.overflows));
  }
  between_.setText(text);
}

}  // namespace korvan::app
