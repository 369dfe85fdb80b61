// The records laid over a chart to compare: one time axis for all, on the
// days their calendar dates give (by the time of day where a record has
// none), each record in a colour of its own with its legend entry, on the
// chart's value axis where its unit is the chart's record's, else on an axis
// of its unit on the right.
#include <algorithm>
#include <array>
#include <chrono>

#include <QCategoryAxis>
#include <QLegendMarker>
#include <QLineSeries>

#include "chart/chart_ranges.hpp"
#include "chart/preview_chart.hpp"
#include "chart/value_ticks.hpp"

namespace korvan::chart {

namespace {

constexpr qreal kComparedWidth = 1.8;
// Up to this many points, each of a compared record's events is a dot.
constexpr std::size_t kMostComparedDots = 300;
const std::array<QColor, 6> kComparedColours{QColor(0x2E, 0x8B, 0x57), QColor(0x8E, 0x44, 0xAD),
                                             QColor(0xC6, 0x28, 0x28), QColor(0x00, 0x83, 0x8F),
                                             QColor(0x8D, 0x6E, 0x63), QColor(0x55, 0x55, 0x55)};

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int PreviewChart::AddCompared(const RecordSeries& record, const QString& name) {
  ComparedRecord added;
  added.id = nextCompared_++;
  added.record = record;
  added.name = name;
  added.offset = DayOffset(record_, record);
  // A colour not taken by another compared record, where one is left.
  for (const QColor& colour : kComparedColours) {
    const bool taken = std::any_of(compared_.begin(), compared_.end(),
                                   [&](const ComparedRecord& c) { return c.colour == colour; });
    if (!taken) {
      added.colour = colour;
      break;
    }
  }
  if (!added.colour.isValid()) added.colour = kComparedColours[compared_.size() % 6];
  if (record.unit != record_.unit) {
    const auto same = std::find_if(others_.begin(), others_.end(),
                                   [&](const OtherAxis& a) { return a.unit == record.unit; });
    if (same == others_.end()) {
      OtherAxis axis;
      axis.unit = record.unit;
      axis.labelUnit = LabelUnitOf(record.unit);
      auto owned = std::make_unique<QCategoryAxis>();
      owned->setTitleText(FromUtf8(record.unit));
      owned->setTitleVisible(!compact_);
      owned->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
      owned->setGridLineVisible(false);
      axis.axis = owned.get();
      addAxis(owned.release(), Qt::AlignRight);  // the chart owns its axes
      others_.push_back(std::move(axis));
      added.axis = others_.size();
    } else {
      added.axis = static_cast<std::size_t>(same - others_.begin()) + 1;
    }
  }
  compared_.push_back(std::move(added));
  SpanTimes();
  SpanValues();
  BuildEvents();
  ApplyRanges();
  PlaceLegend();
  return compared_.back().id;
}

void PreviewChart::RemoveCompared(int id) {
  const auto it = std::find_if(compared_.begin(), compared_.end(),
                               [id](const ComparedRecord& c) { return c.id == id; });
  if (it == compared_.end()) return;
  const std::size_t axis = it->axis;
  compared_.erase(it);
  // Its axis goes with the last record of its unit; those after it move down.
  for (QXYSeries* s : comparedSeries_) Remove(s);
  comparedSeries_.clear();
  const bool used = std::any_of(compared_.begin(), compared_.end(),
                                [axis](const ComparedRecord& c) { return c.axis == axis; });
  if (axis != 0 && !used) {
    QCategoryAxis* gone = others_[axis - 1].axis;
    removeAxis(gone);
    delete gone;
    others_.erase(others_.begin() + static_cast<std::ptrdiff_t>(axis - 1));
    for (ComparedRecord& c : compared_) {
      if (c.axis > axis) --c.axis;
    }
  }
  SpanTimes();
  SpanValues();
  BuildEvents();
  ApplyRanges();
}

void PreviewChart::SpanTimes() {
  TimeSpan times;
  times.Add(record_);
  for (const ComparedRecord& c : compared_) times.Add(c.record, c.offset);
  const Range whole = times.Whole();
  if (whole == time_.whole()) return;
  const bool zoomed = time_.zoomed();
  const Range shown = time_.shown();
  time_ = AxisView(whole, Scale{false}, kLeastTimeSpan);
  if (zoomed) time_.Show(shown.low, shown.high);
  // The lines across the chart reach across the new range.
  minorSteps_.clear();
  labelledWidth_ = -1;
}

void PreviewChart::SpanValues() {
  ValueSpan span = ownSpan_;
  for (const ComparedRecord& c : compared_) {
    if (c.axis == 0) span = Joined(span, SpanOf(c.record));
  }
  const bool log = logScale();
  if (!(span.any == span_.any && span.lowest == span_.lowest && span.highest == span_.highest &&
        span.lowestPositive == span_.lowestPositive)) {
    span_ = span;
    const Range shown = value_.shown();
    value_ = ValueAxisView(span_, log);
    if (!valueFollows_) value_.Show(shown.low, shown.high);
  }
  for (std::size_t a = 0; a < others_.size(); ++a) {
    ValueSpan own;
    for (const ComparedRecord& c : compared_) {
      if (c.axis == a + 1) own = Joined(own, SpanOf(c.record));
    }
    others_[a].span = own;
    others_[a].view = ValueAxisView(own, log && LogScaleOffered(others_[a].unit, own));
  }
  for (QXYSeries* s : order_) Redraw(s, described_.at(s));
}

void PreviewChart::BuildCompared() {
  for (QXYSeries* s : comparedSeries_) Remove(s);
  comparedSeries_.clear();
  for (const ComparedRecord& c : compared_) {
    const RecordSeries& r = c.record;
    // One legend entry a record: its peak solid, its average dashed in its colour.
    auto key = std::make_unique<QLineSeries>();
    key->setName(c.name);
    QPen keyPen(c.colour);
    keyPen.setWidthF(kComparedWidth);
    key->setPen(keyPen);
    comparedSeries_.push_back(
        Attach(std::move(key), ChartSeries{SeriesRole::ComparedKey, 0, {}, c.axis, 0}));
    for (std::size_t column = 0; column < r.count; ++column) {
      QPen pen(c.colour);
      pen.setWidthF(kComparedWidth);
      if (column == 1) pen.setStyle(Qt::DashLine);
      std::vector<ChartPoint> run;
      const bool dots = r.series[column].size() <= kMostComparedDots;
      const auto flush = [&] {
        if (run.empty()) return;
        auto line = std::make_unique<QLineSeries>();
        line->setPen(pen);
        if (dots || run.size() == 1) {
          line->setPointsVisible(true);
          line->setMarkerSize(5);
        }
        QXYSeries* added = Attach(std::move(line), ChartSeries{SeriesRole::Compared, column,
                                                               std::move(run), c.axis, c.offset});
        for (QLegendMarker* marker : legend()->markers(added)) marker->setVisible(false);
        comparedSeries_.push_back(added);
        run.clear();
      };
      for (const SeriesPoint& p : r.series[column]) {
        if (p.value.state == ColumnValue::State::None) {
          flush();
          continue;
        }
        run.push_back({p, column});
      }
      flush();
    }
  }
}

void PreviewChart::ApplyOtherAxes() {
  const double height = plotArea().height() > 0 ? plotArea().height() : 400;
  for (OtherAxis& other : others_) {
    const Scale& scale = other.view.scale();
    other.axis->setRange(scale.ToAxis(other.view.shown().low),
                         scale.ToAxis(other.view.shown().high));
    other.axis->setStartValue(scale.ToAxis(other.view.shown().low));
    std::vector<ValueTick> ticks =
        ValueTicks(other.view.shown(), scale.log, height, other.labelUnit);
    std::sort(ticks.begin(), ticks.end(),
              [](const ValueTick& a, const ValueTick& b) { return a.at < b.at; });
    QStringList texts;
    for (const ValueTick& t : ticks) {
      if (!t.text.isEmpty()) texts.append(t.text);
    }
    const QStringList was = other.axis->categoriesLabels();
    bool same = texts == other.labels && was.size() == texts.size();
    if (same) {
      std::size_t i = 0;
      for (const ValueTick& t : ticks) {
        if (t.text.isEmpty()) continue;
        same = same && other.axis->endValue(was[static_cast<qsizetype>(i++)]) == t.at;
      }
    }
    if (same) continue;
    other.labels = texts;
    for (const QString& label : was) other.axis->remove(label);
    std::size_t i = 0;
    for (const ValueTick& t : ticks) {
      if (t.text.isEmpty()) continue;
      other.axis->append(t.text + QStringLiteral("<!--o%1-->").arg(i++), t.at);
    }
  }
}

}  // namespace korvan::chart
