#include "chart/preview_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include <QCategoryAxis>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneResizeEvent>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPixmap>
#include <QScatterSeries>

#include "chart/chart_ranges.hpp"
#include "chart/number_text.hpp"
#include "chart/value_ticks.hpp"

namespace korvan::chart {

namespace {

constexpr int kLineWidth = 2;
constexpr qreal kStemWidth = 1.5;
constexpr qreal kMarkerSize = 15;
constexpr qreal kEventDotSize = 5;
constexpr qreal kTopSize = 6;
constexpr qreal kMarkedSize = 14;
// Up to this many points in the shown range, each event is drawn as a dot on its line.
constexpr std::size_t kMostEventDots = 300;
constexpr qreal kTitleScale = 1.3;
// Below this height a chart is compact: no title, no axis titles; below the
// next, its time labels have one line, without their days (the axis has no
// room for a second).
constexpr qreal kCompactHeight = 320;
constexpr qreal kOneLineLabelsHeight = kCompactHeight;
// A compact chart's legend lies over its plot, in its top left corner.
const QColor kLegendBackground(255, 255, 255, 215);
const QColor kLegendFrame(0xB0, 0xB0, 0xB0);
constexpr qreal kLegendInset = 4;
constexpr qreal kLegendRowPadding = 8;
constexpr qreal kLegendEntryRoom = 26;
// Around the plot, its labels and legend; a compact chart's least.
const QMargins kMargins(20, 20, 20, 20);
const QMargins kCompactMargins(8, 6, 8, 2);
// The axis's sizes before the chart is laid out.
constexpr QSizeF kUnlaidPlot{800, 400};

const std::array<QColor, 2> kColumnColours{QColor(0x1F, 0x5F, 0xBF), QColor(0xE0, 0x7B, 0x10)};
const QColor kOverflowColour(0xD0, 0x20, 0x20);
const QColor kInfiniteColour(0x80, 0x20, 0xA0);
const QColor kThresholdColour(0x10, 0x80, 0x30);
const QColor kMarkedColour(0x10, 0x10, 0x10);
const QColor kMinorGridColour(0xE4, 0xE4, 0xE4);
const std::array<QColor, kCursors> kCursorColours{QColor(0xC0, 0x10, 0x70),
                                                  QColor(0x10, 0x90, 0xA0)};
constexpr qreal kCursorWidth = 1.5;
constexpr qreal kCursorMarkSize = 13;
// A dense stretch: each column's band light, its mean dark over it.
constexpr float kBandLightness = 0.62F;  // the part of white in a band's colour
constexpr qreal kMeanWidth = 1.5;
const std::array<QColor, 2> kMeanColours{QColor(0x0A, 0x2A, 0x66), QColor(0xA8, 0x40, 0x00)};

float Lighter(float channel) {
  return channel + (1 - channel) * kBandLightness;
}

bool IsInfinite(const ColumnValue& v) {
  return v.state == ColumnValue::State::Infinite;
}

bool AnyValue(const RecordSeries& series) {
  for (std::size_t c = 0; c < series.count; ++c) {
    for (const SeriesPoint& p : series.series[c]) {
      if (p.value.state != ColumnValue::State::None) return true;
    }
  }
  return false;
}

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A label of the category axis: unique (an axis keys its categories by their
// text), its day on a second line.
QString CategoryText(const TimeLabel& label, std::size_t index) {
  const QString unique = QStringLiteral("<!--%1-->").arg(index);
  if (label.day.isEmpty()) return label.time + unique;
  return QStringLiteral("<p align=center>%1<br>%2</p>").arg(label.time, label.day) + unique;
}

void HideLegend(QChart& chart, QAbstractSeries* series) {
  for (QLegendMarker* marker : chart.legend()->markers(series)) marker->setVisible(false);
}

// How many of the points lie in the time range.
std::size_t PointsIn(const std::vector<SeriesPoint>& points, Range seconds) {
  const auto first = std::lower_bound(points.begin(), points.end(), seconds.low,
                                      [](const SeriesPoint& p, double t) { return p.seconds < t; });
  const auto last = std::upper_bound(first, points.end(), seconds.high,
                                     [](double t, const SeriesPoint& p) { return t < p.seconds; });
  return static_cast<std::size_t>(last - first);
}

bool HitTested(SeriesRole role) {
  return role == SeriesRole::Line || role == SeriesRole::Tops || role == SeriesRole::Overflow ||
         role == SeriesRole::Infinite || role == SeriesRole::Marked;
}

}  // namespace

QString PreviewChart::ColumnName(std::size_t column, std::size_t count) {
  if (count < 2) return tr("Value");
  return column == 0 ? tr("Peak") : tr("Average");
}

PreviewChart::PreviewChart(const RecordSeries& series, std::int32_t listNumber)
    : record_(series),
      listNumber_(listNumber),
      labelUnit_(LabelUnitOf(series.unit)),
      unit_(FromUtf8(series.unit)),
      span_(SpanOf(series)) {
  // The ESD modes' events are single discharges: stems, not a line joining them.
  stems_ = series.count == 1;
  ownSpan_ = span_;
  logOffered_ = LogScaleOffered(series.unit, span_);
  TimeSpan times;
  times.Add(series);
  time_ = AxisView(times.Whole(), Scale{false}, kLeastTimeSpan);
  value_ = ValueAxisView(span_, LogScaleByDefault(series.unit, span_));

  QString title =
      tr("Record %1  %2").arg(listNumber, 5, 10, QLatin1Char('0')).arg(FromUtf8(series.modeName));
  if (!unit_.isEmpty()) title += tr("  in %1").arg(unit_);
  if (series.count == 0) {
    title += tr("  (an unknown sensor mode: no values)");
  } else if (!AnyValue(series)) {
    title += series.entries() == 0 ? tr("  (no events)")
                                   : tr("  (no values: the record's level scale has no slope)");
  }
  title_ = title;
  setTitle(title);
  QFont titleFont = this->titleFont();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * kTitleScale);
  setTitleFont(titleFont);

  auto timeAxis = std::make_unique<QCategoryAxis>();
  timeAxis->setTitleText(tr("Time of day"));
  timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  timeAxis_ = timeAxis.get();
  addAxis(timeAxis.release(), Qt::AlignBottom);

  // Labelled by the chart itself, with SI prefixes; on a logarithmic scale
  // the series hold the logarithms of the values.
  auto valueAxis = std::make_unique<QCategoryAxis>();
  valueAxis->setTitleText(unit_.isEmpty() ? tr("Value") : unit_);
  valueAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  valueAxis_ = valueAxis.get();
  addAxis(valueAxis.release(), Qt::AlignLeft);

  // The minor steps of a logarithmic axis, behind everything.
  if (logOffered_) {
    auto grid = std::make_unique<QLineSeries>();
    QPen gridPen(kMinorGridColour);
    gridPen.setWidth(1);
    grid->setPen(gridPen);
    minorGrid_ = grid.get();
    Attach(std::move(grid), ChartSeries{SeriesRole::Grid, 0, {}});
    HideLegend(*this, minorGrid_);
  }

  // The legend in column order, before everything else.
  for (std::size_t c = 0; c < series.count; ++c) AddLegendKey(c);
  Merge();
  BuildEvents();
  legend()->setAlignment(Qt::AlignBottom);
  legend()->setVisible(series.count > 0);
  // The plot gets the room: no frame of background around the chart.
  layout()->setContentsMargins(0, 0, 0, 0);
  setBackgroundRoundness(0);

  ApplyRanges();
  connect(this, &QChart::plotAreaChanged, this, [this] {
    Relabel();
    PlaceLegend();
  });
}

PreviewChart::~PreviewChart() = default;

std::unique_ptr<PreviewChart> PreviewChart::Copy() const {
  auto copy = std::make_unique<PreviewChart>(record_, listNumber_);
  for (const ComparedRecord& c : compared_) copy->AddCompared(c.record, c.name);
  copy->SetLogScale(logScale());
  copy->time_ = time_;
  copy->value_ = value_;
  copy->others_ = [&] {
    std::vector<OtherAxis> axes = copy->others_;
    for (std::size_t a = 0; a < axes.size() && a < others_.size(); ++a)
      axes[a].view = others_[a].view;
    return axes;
  }();
  copy->valueFollows_ = valueFollows_;
  copy->SetThreshold(threshold_);
  if (detail_) copy->SetDetail(*detail_, detailRange_);
  copy->cursors_ = cursors_;
  copy->BuildCursors();
  copy->SetMarked(marked_);
  copy->SetHeading(title_);
  copy->ApplyRanges();
  return copy;
}

void PreviewChart::resizeEvent(QGraphicsSceneResizeEvent* event) {
  const bool oneLine = event->newSize().height() < kOneLineLabelsHeight;
  const bool relabel = oneLine != oneLineLabels_;
  oneLineLabels_ = oneLine;
  const bool compact = event->newSize().height() < kCompactHeight;
  if (compact != compact_) {
    compact_ = compact;
    // The plot gets the room of the margins too.
    setMargins(compact ? kCompactMargins : kMargins);
    setTitle(compact ? QString() : title_);
    // The legend over the plot rather than a row of its own under it.
    if (compact) {
      legend()->detachFromChart();
      legend()->setBackgroundVisible(true);
      legend()->setBrush(kLegendBackground);
      legend()->setPen(kLegendFrame);
    } else {
      legend()->setBackgroundVisible(false);
      legend()->attachToChart();
      legend()->setVisible(record_.count > 0);
      ShowLegendEntries();
    }
    timeAxis_->setTitleVisible(!compact);
    valueAxis_->setTitleVisible(!compact);
    for (OtherAxis& other : others_) other.axis->setTitleVisible(!compact);
  }
  QChart::resizeEvent(event);
  // The plot area may have changed before this event came.
  if (relabel) {
    labelledWidth_ = -1;
    Relabel();
  }
  PlaceLegend();
}

void PreviewChart::ShowLegendEntries() {
  for (const auto& [series, described] : described_) {
    bool shown = false;
    switch (described.role) {
      case SeriesRole::Key:
      case SeriesRole::ComparedKey:
        shown = true;
        break;
      // Over a compact chart's plot only what tells its lines apart: the
      // cursors, the threshold and the marks are said beside the chart.
      case SeriesRole::Overflow:
      case SeriesRole::Infinite:
      case SeriesRole::Threshold:
      case SeriesRole::Cursor:
      case SeriesRole::Marked:
        shown = !compact_;
        break;
      default:
        continue;
    }
    for (QLegendMarker* marker : legend()->markers(const_cast<QAbstractSeries*>(series))) {
      marker->setVisible(shown);
    }
  }
}

void PreviewChart::PlaceLegend() {
  if (!compact_ || legend()->isAttachedToChart()) return;
  const QRectF area = plotArea();
  if (!(area.width() > 0)) return;
  ShowLegendEntries();
  // Its entries shown, in rows as wide as the plot allows: each its marker
  // (a square of the text's height) and its label, with the legend's room
  // about them.
  const QFontMetricsF metrics(legend()->font());
  qreal entries = 0;
  for (const QXYSeries* series : order_) {
    const SeriesRole role = described_.at(series).role;
    if (role == SeriesRole::Key || role == SeriesRole::ComparedKey) {
      entries += metrics.horizontalAdvance(series->name()) + metrics.height() + kLegendEntryRoom;
    }
  }
  const qreal room = area.width() - 2 * kLegendInset;
  const qreal width = std::min(entries + kLegendEntryRoom, room);
  const qreal row = metrics.height() + kLegendRowPadding;
  const qreal rows = room > 0 ? std::max(1.0, std::ceil(entries / room)) : 1;
  legend()->setVisible(entries > 0);
  legend()->setGeometry(QRectF(area.topLeft() + QPointF(kLegendInset, kLegendInset),
                               QSizeF(width, rows * row + kLegendRowPadding)));
  legend()->update();
}

void PreviewChart::SetHeading(const QString& heading) {
  title_ = heading;
  if (!compact_) setTitle(heading);
}

void PreviewChart::AddLegendKey(std::size_t column) {
  const auto& points = record_.series[column];
  const bool drawn = std::any_of(points.begin(), points.end(), [](const SeriesPoint& p) {
    return p.value.state != ColumnValue::State::None;
  });
  if (!drawn) return;
  auto key = std::make_unique<QLineSeries>();
  key->setName(ColumnName(column, record_.count));
  QPen pen(kColumnColours[column % kColumnColours.size()]);
  pen.setWidth(kLineWidth);
  key->setPen(pen);
  Attach(std::move(key), ChartSeries{SeriesRole::Key, column, {}});
}

void PreviewChart::Merge() {
  const RecordSeries& source = detail_ ? *detail_ : record_;
  dense_ = !source.columns.empty();
  drawnColumns_.clear();
  if (!detail_ || detail_->read.empty()) {
    drawnColumns_ = record_.columns;
  } else {
    const EntryRange read = detail_->read;
    for (const SeriesColumn& c : record_.columns) {
      if (c.lastEvent <= read.first) drawnColumns_.push_back(c);
    }
    drawnColumns_.insert(drawnColumns_.end(), detail_->columns.begin(), detail_->columns.end());
    for (const SeriesColumn& c : record_.columns) {
      if (c.firstEvent > read.end) drawnColumns_.push_back(c);
    }
  }
  for (std::size_t c = 0; c < record_.count; ++c) {
    std::vector<SeriesPoint>& out = drawn_[c];
    out.clear();
    const auto& whole = record_.series[c];
    if (!detail_ || detail_->read.empty()) {
      out = whole;
      continue;
    }
    // The whole record's points before the detail's first event and after its last.
    const EntryRange read = detail_->read;
    const auto& detail = detail_->series[c];
    out.reserve(detail.size() + whole.size());
    for (const SeriesPoint& p : whole) {
      if (p.eventNumber > read.first) break;
      out.push_back(p);
    }
    out.insert(out.end(), detail.begin(), detail.end());
    for (const SeriesPoint& p : whole) {
      if (p.eventNumber > read.end) out.push_back(p);
    }
  }
}

void PreviewChart::Remove(QXYSeries* series) {
  removeSeries(series);  // the chart no longer owns it
  described_.erase(series);
  order_.erase(std::find(order_.begin(), order_.end(), series));
  delete series;
}

void PreviewChart::BuildEvents() {
  for (QXYSeries* s : events_) Remove(s);
  events_.clear();
  std::size_t inView = 0;
  for (std::size_t c = 0; c < record_.count; ++c) inView += PointsIn(drawn_[c], time_.shown());
  showEvents_ = inView <= kMostEventDots;
  if (dense_) {
    // The bands, the peak's under the average's, and over them the means,
    // the average's on top, so that both show where they overlap.
    for (std::size_t c = 0; c < record_.count; ++c) AddColumn(c);
    for (std::size_t c = 0; c < record_.count; ++c) AddMeans(c);
  } else {
    // The lines in the other order than the legend's, so that the peak is
    // drawn over the average.
    for (std::size_t c = record_.count; c-- > 0;) {
      if (stems_) {
        AddStems(c);
      } else {
        AddColumn(c);
      }
    }
  }
  AddMarkers();
  BuildCompared();
  // The threshold, the cursors and the marks over the events.
  if (thresholdLine_ != nullptr) {
    Remove(thresholdLine_);
    thresholdLine_ = nullptr;
    SetThreshold(threshold_);
  }
  BuildCursors();
  BuildMarked();
  PlaceLegend();
}

void PreviewChart::AddColumn(std::size_t column) {
  QColor colour = kColumnColours[column % kColumnColours.size()];
  // A dense stretch's line through each pixel column's lowest and highest
  // events fills the column between them: its band, light (and opaque, so
  // that no crossing of the line darkens it) under the means.
  if (dense_) {
    colour =
        QColor::fromRgbF(Lighter(colour.redF()), Lighter(colour.greenF()), Lighter(colour.blueF()));
  }
  std::vector<ChartPoint> run;
  const auto flush = [&] {
    if (run.empty()) return;
    auto line = std::make_unique<QLineSeries>();
    line->setName(ColumnName(column, record_.count));
    QPen pen(colour);
    pen.setWidth(dense_ ? 1 : kLineWidth);
    line->setPen(pen);
    line->setColor(colour);
    // A value between two gaps: a line of one point draws nothing without its dot.
    if (showEvents_ || run.size() == 1) {
      line->setPointsVisible(true);
      line->setMarkerSize(kEventDotSize);
    }
    // The column's legend entry is its key.
    QXYSeries* added =
        Attach(std::move(line), ChartSeries{SeriesRole::Line, column, std::move(run)});
    HideLegend(*this, added);
    events_.push_back(added);
    run.clear();
  };
  for (const SeriesPoint& p : drawn_[column]) {
    if (p.value.state == ColumnValue::State::None) {
      flush();
      continue;
    }
    run.push_back({p, column});
  }
  flush();
}

void PreviewChart::AddMeans(std::size_t column) {
  // Each pixel column's mean at the middle of its time, broken where a column
  // holds no number.
  std::vector<ChartPoint> run;
  const auto flush = [&] {
    if (run.empty()) return;
    auto line = std::make_unique<QLineSeries>();
    QPen pen(kMeanColours[column % kMeanColours.size()]);
    pen.setWidthF(kMeanWidth);
    line->setPen(pen);
    QXYSeries* added =
        Attach(std::move(line), ChartSeries{SeriesRole::Mean, column, std::move(run)});
    HideLegend(*this, added);
    events_.push_back(added);
    run.clear();
  };
  for (const SeriesColumn& c : drawnColumns_) {
    const ValueTally& t = c.tally[column];
    if (t.numbers == 0) {
      flush();
      continue;
    }
    const double mean = t.sum / static_cast<double>(t.numbers);
    run.push_back({SeriesPoint{c.firstSeconds / 2 + c.lastSeconds / 2,
                               c.firstEvent,
                               {ColumnValue::State::Number, mean},
                               true},
                   column});
  }
  flush();
}

void PreviewChart::AddStems(std::size_t column) {
  const QColor colour = kColumnColours[column % kColumnColours.size()];
  std::vector<ChartPoint> events;
  for (const SeriesPoint& p : drawn_[column]) {
    if (p.value.state != ColumnValue::State::None) events.push_back({p, column});
  }
  if (events.empty()) return;
  auto stems = std::make_unique<QLineSeries>();
  QPen pen(colour);
  pen.setWidthF(kStemWidth);
  stems->setPen(pen);
  QXYSeries* added = Attach(std::move(stems), ChartSeries{SeriesRole::Stems, column, events});
  HideLegend(*this, added);
  events_.push_back(added);
  auto tops = std::make_unique<QScatterSeries>();
  tops->setName(ColumnName(column, record_.count));
  tops->setMarkerShape(QScatterSeries::MarkerShapeCircle);
  tops->setMarkerSize(kTopSize);
  tops->setColor(colour);
  tops->setBorderColor(colour);
  added = Attach(std::move(tops), ChartSeries{SeriesRole::Tops, column, std::move(events)});
  HideLegend(*this, added);
  events_.push_back(added);
}

void PreviewChart::AddMarkers() {
  ChartSeries overflow{SeriesRole::Overflow, 0, {}};
  ChartSeries infinite{SeriesRole::Infinite, 0, {}};
  for (std::size_t c = 0; c < record_.count; ++c) {
    for (const SeriesPoint& p : drawn_[c]) {
      if (p.value.state == ColumnValue::State::Overflow) {
        overflow.points.push_back({p, c});
      } else if (IsInfinite(p.value)) {
        infinite.points.push_back({p, c});
      }
    }
  }
  if (!overflow.points.empty() && record_.limit) {
    // The limit itself, dashed, without a legend entry of its own.
    auto limit = std::make_unique<QLineSeries>();
    QPen pen(kOverflowColour);
    pen.setStyle(Qt::DashLine);
    pen.setWidth(1);
    limit->setPen(pen);
    QXYSeries* added = Attach(std::move(limit), ChartSeries{SeriesRole::Limit, 0, {}});
    HideLegend(*this, added);
    events_.push_back(added);
  }
  if (!overflow.points.empty()) {
    auto markers = std::make_unique<QScatterSeries>();
    markers->setName(record_.limit ? ValueText({ColumnValue::State::Overflow, *record_.limit},
                                               labelUnit_, record_.limit)
                                   : tr("Overflow"));
    markers->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    markers->setMarkerSize(kMarkerSize);
    markers->setColor(kOverflowColour);
    markers->setBorderColor(Qt::white);
    events_.push_back(Attach(std::move(markers), std::move(overflow)));
  }
  if (!infinite.points.empty()) {
    auto markers = std::make_unique<QScatterSeries>();
    markers->setName(tr("Beyond a float (inf), drawn at the top"));
    markers->setMarkerShape(QScatterSeries::MarkerShapeStar);
    markers->setMarkerSize(kMarkerSize + 3);
    markers->setColor(kInfiniteColour);
    markers->setBorderColor(Qt::white);
    events_.push_back(Attach(std::move(markers), std::move(infinite)));
  }
}

void PreviewChart::BuildMarked() {
  if (markedSeries_ != nullptr) {
    Remove(markedSeries_);
    markedSeries_ = nullptr;
  }
  if (marked_.empty()) return;
  auto marks = std::make_unique<QScatterSeries>();
  marks->setName(tr("Selected (%1)").arg(marked_.size()));
  marks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
  marks->setMarkerSize(kMarkedSize);
  marks->setColor(Qt::transparent);
  QPen ring(kMarkedColour);
  ring.setWidthF(2);
  marks->setPen(ring);
  marks->setBorderColor(kMarkedColour);
  markedSeries_ = Attach(std::move(marks), ChartSeries{SeriesRole::Marked, 0, marked_});
}

void PreviewChart::BuildCursors() {
  for (QXYSeries* s : cursorSeries_) Remove(s);
  cursorSeries_.clear();
  for (std::size_t which = 0; which < kCursors; ++which) {
    const std::optional<ChartPoint>& at = cursors_[which];
    if (!at) continue;
    const QColor colour = kCursorColours[which];
    auto line = std::make_unique<QLineSeries>();
    QPen pen(colour);
    pen.setStyle(Qt::DashLine);
    pen.setWidthF(kCursorWidth);
    line->setPen(pen);
    const QString time =
        at->event.timed ? EventTimeText(at->event.seconds, record_.date) : tr("no time of day");
    line->setName(tr("Cursor %1: %2, %3")
                      .arg(which + 1)
                      .arg(time, ValueText(at->event.value, labelUnit_, record_.limit)));
    cursorSeries_.push_back(
        Attach(std::move(line), ChartSeries{SeriesRole::Cursor, at->column, {*at}}));
    auto mark = std::make_unique<QScatterSeries>();
    mark->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    mark->setMarkerSize(kCursorMarkSize);
    mark->setColor(Qt::transparent);
    QPen ring(colour);
    ring.setWidthF(2);
    mark->setPen(ring);
    mark->setBorderColor(colour);
    QXYSeries* added =
        Attach(std::move(mark), ChartSeries{SeriesRole::CursorMark, at->column, {*at}});
    HideLegend(*this, added);
    cursorSeries_.push_back(added);
  }
}

void PreviewChart::SetCursor(std::size_t which, std::optional<ChartPoint> at) {
  if (which >= kCursors) return;
  cursors_[which] = at;
  BuildCursors();
  BuildMarked();  // the marks over all else
  PlaceLegend();
  emit CursorsChanged();
}

std::optional<ChartPoint> PreviewChart::EventNearTime(double seconds, std::size_t column) const {
  if (column >= record_.count) return std::nullopt;
  const std::vector<SeriesPoint>& points = drawn_[column];
  const auto after = std::lower_bound(points.begin(), points.end(), seconds,
                                      [](const SeriesPoint& p, double t) { return p.seconds < t; });
  std::optional<ChartPoint> best;
  double distance = std::numeric_limits<double>::infinity();
  // The nearest with a value on either side.
  for (auto p = after; p != points.end(); ++p) {
    if (p->value.state == ColumnValue::State::None) continue;
    distance = p->seconds - seconds;
    best = ChartPoint{*p, column};
    break;
  }
  for (auto p = after; p != points.begin();) {
    --p;
    if (p->value.state == ColumnValue::State::None) continue;
    if (seconds - p->seconds <= distance) best = ChartPoint{*p, column};
    break;
  }
  return best;
}

void PreviewChart::SetMarked(std::vector<ChartPoint> points) {
  marked_ = std::move(points);
  BuildMarked();
  PlaceLegend();
}

void PreviewChart::SetDetail(std::optional<RecordSeries> detail, Range shown) {
  detail_ = std::move(detail);
  detailRange_ = detail_ ? shown : Range{};
  Merge();
  BuildEvents();
  // The values read for the range, which the whole record's reduced points
  // there only bounded.
  if (valueFollows_ && time_.zoomed()) {
    const Range was = value_.shown();
    FitValues();
    if (!(value_.shown() == was)) ApplyRanges();
  }
  emit DetailChanged();
}

QXYSeries* PreviewChart::Attach(std::unique_ptr<QXYSeries> series, ChartSeries described) {
  QXYSeries* raw = series.get();
  addSeries(series.release());  // the chart owns its series
  raw->attachAxis(timeAxis_);
  raw->attachAxis(described.axis == 0 || described.axis > others_.size()
                      ? valueAxis_
                      : others_[described.axis - 1].axis);
  const auto [it, added] = described_.emplace(raw, std::move(described));
  order_.push_back(raw);
  Redraw(raw, it->second);
  return raw;
}

const AxisView& PreviewChart::AxisOf(std::size_t axis) const {
  return axis == 0 || axis > others_.size() ? value_ : others_[axis - 1].view;
}

double PreviewChart::AxisValue(const ColumnValue& v, std::size_t axis) const {
  const AxisView& view = AxisOf(axis);
  return view.scale().ToAxis(DrawnAt(v, view.whole(), view.scale().log));
}

double PreviewChart::StemBase() const {
  const Range whole = value_.whole();
  const double base = logScale() ? whole.low : std::clamp(0.0, whole.low, whole.high);
  return value_.scale().ToAxis(base);
}

void PreviewChart::Redraw(QXYSeries* series, const ChartSeries& described) {
  const Range wholeTime = time_.whole();
  const auto across = [&](double v) {
    const double y = AxisValue({ColumnValue::State::Number, v});
    return QList<QPointF>{{wholeTime.low, y}, {wholeTime.high, y}};
  };
  QList<QPointF> points;
  switch (described.role) {
    case SeriesRole::Key:
    case SeriesRole::ComparedKey:
    case SeriesRole::Grid:  // drawn as the axis is labelled
      return;
    case SeriesRole::Limit:
      points = across(record_.limit.value_or(0));
      break;
    case SeriesRole::Threshold:
      points = across(threshold_.value_or(0));
      break;
    case SeriesRole::Cursor: {
      // Up the whole value range: the plot shows the part it shows.
      const Range whole = value_.whole();
      const double t = described.points.front().event.seconds;
      points = {{t, value_.scale().ToAxis(whole.low)}, {t, value_.scale().ToAxis(whole.high)}};
      break;
    }
    case SeriesRole::Stems: {
      // Up from the axis and back down for each event: the line between two
      // stems runs along the base.
      const double base = StemBase();
      points.reserve(3 * static_cast<qsizetype>(described.points.size()));
      for (const ChartPoint& p : described.points) {
        const double t = p.event.seconds + described.offset;
        points.append({{t, base}, {t, AxisValue(p.event.value, described.axis)}, {t, base}});
      }
      break;
    }
    case SeriesRole::Line:
    case SeriesRole::Mean:
    case SeriesRole::CursorMark:
    case SeriesRole::Compared:
    case SeriesRole::Tops:
    case SeriesRole::Overflow:
    case SeriesRole::Infinite:
    case SeriesRole::Marked:
      points.reserve(static_cast<qsizetype>(described.points.size()));
      for (const ChartPoint& p : described.points) {
        points.append(
            {p.event.seconds + described.offset, AxisValue(p.event.value, described.axis)});
      }
      break;
  }
  series->replace(points);
}

const ChartSeries* PreviewChart::Described(const QAbstractSeries* series) const {
  const auto it = described_.find(series);
  return it == described_.end() ? nullptr : &it->second;
}

void PreviewChart::SetLogScale(bool log) {
  if (log == logScale() || (log && !logOffered_)) return;
  value_ = ValueAxisView(span_, log);
  for (OtherAxis& other : others_) {
    other.view = ValueAxisView(other.span, log && LogScaleOffered(other.unit, other.span));
  }
  for (QXYSeries* s : order_) Redraw(s, described_.at(s));

  ApplyRanges();
}

void PreviewChart::SetThreshold(std::optional<double> value) {
  if (value && !std::isfinite(*value)) value.reset();
  threshold_ = value;
  if (!value) {
    if (thresholdLine_ != nullptr) {
      Remove(thresholdLine_);
      thresholdLine_ = nullptr;
    }
    return;
  }
  if (thresholdLine_ == nullptr) {
    auto line = std::make_unique<QLineSeries>();
    QPen pen(kThresholdColour);
    pen.setStyle(Qt::DashDotLine);
    pen.setWidth(kLineWidth);
    line->setPen(pen);
    thresholdLine_ = line.get();
    Attach(std::move(line), ChartSeries{SeriesRole::Threshold, 0, {}});
  } else {
    Redraw(thresholdLine_, described_.at(thresholdLine_));
  }
  thresholdLine_->setName(tr("Threshold %1").arg(NumberText(*value, labelUnit_)));
}

QPointF PreviewChart::PositionOf(QPointF timeAndValue) const {
  const QRectF area = plotArea();
  return {area.left() + time_.FractionOf(timeAndValue.x()) * area.width(),
          area.bottom() - value_.FractionOf(timeAndValue.y()) * area.height()};
}

QPointF PreviewChart::ValueAt(QPointF position) const {
  const QRectF area = plotArea();
  if (area.width() <= 0 || area.height() <= 0) return {time_.At(0), value_.At(0)};
  return {time_.At((position.x() - area.left()) / area.width()),
          value_.At((area.bottom() - position.y()) / area.height())};
}

QPointF PreviewChart::ValueOfPoint(QPointF seriesPoint) const {
  return {seriesPoint.x(), value_.scale().FromAxis(seriesPoint.y())};
}

void PreviewChart::ZoomTo(const QRectF& area, Qt::Orientations axes) {
  history_.Before(view(), ViewChange::Jump);
  const QPointF a = ValueAt(area.topLeft());
  const QPointF b = ValueAt(area.bottomRight());
  if (axes & Qt::Horizontal) time_.Show(a.x(), b.x());
  if (axes & Qt::Vertical) {
    value_.Show(a.y(), b.y());
    valueFollows_ = false;
  }
  ApplyRanges();
}

void PreviewChart::ZoomAt(QPointF position, double factor, Qt::Orientations axes) {
  history_.Before(view(), ViewChange::Wheel);
  const QPointF at = ValueAt(position);
  if (axes & Qt::Horizontal) time_.Zoom(at.x(), factor);
  if (axes & Qt::Vertical) {
    value_.Zoom(at.y(), factor);
    valueFollows_ = false;
  }
  ApplyRanges();
}

void PreviewChart::PanBy(double across, double up) {
  history_.Before(view(), ViewChange::Pan);
  time_.Pan(across);
  if (up != 0) {
    value_.Pan(up);
    valueFollows_ = false;
  }
  ApplyRanges();
}

void PreviewChart::ShowTimes(Range seconds, ViewChange kind) {
  history_.Before(view(), kind);
  time_.Show(seconds.low, seconds.high);
  ApplyRanges();
}

void PreviewChart::CentreOn(double seconds) {
  const double half = time_.shown().span() / 2;
  ShowTimes({seconds - half, seconds + half});
}

void PreviewChart::Show(const ShownView& shown) {
  time_.Show(shown.time.low, shown.time.high);
  valueFollows_ = shown.valueFollows;
  if (!valueFollows_) value_.Show(shown.value.low, shown.value.high);
  ApplyRanges();
}

void PreviewChart::Back() {
  if (const std::optional<ShownView> before = history_.Back(view())) Show(*before);
}

void PreviewChart::Forward() {
  if (const std::optional<ShownView> after = history_.Forward(view())) Show(*after);
}

void PreviewChart::ResetZoom() {
  history_.Before(view(), ViewChange::Jump);
  time_.Reset();
  value_.Reset();
  valueFollows_ = true;
  ApplyRanges();
}

void PreviewChart::FitValues() {
  if (!time_.zoomed()) {
    if (valueFollows_) value_.Reset();
    for (OtherAxis& other : others_) other.view.Reset();
    return;
  }
  // The values drawn in the times shown, where they are drawn: an overflow
  // at its limit, a value beyond a float at the top.
  ValueSpan span;
  const auto restart = [&span] {
    span = ValueSpan{};
    span.lowest = std::numeric_limits<double>::infinity();
    span.highest = -span.lowest;
    span.lowestPositive = span.lowest;
  };
  const auto add = [&](double v) {
    if (!std::isfinite(v)) return;
    span.lowest = std::min(span.lowest, v);
    span.highest = std::max(span.highest, v);
    if (v > 0) span.lowestPositive = std::min(span.lowestPositive, v);
    span.any = true;
  };
  const Range shown = time_.shown();
  const auto addPoints = [&](const std::vector<SeriesPoint>& points, double offset,
                             const AxisView& axis) {
    auto p = std::lower_bound(points.begin(), points.end(), shown.low - offset,
                              [](const SeriesPoint& q, double t) { return q.seconds < t; });
    for (; p != points.end() && p->seconds <= shown.high - offset; ++p) {
      if (p->value.state == ColumnValue::State::None) continue;
      add(DrawnAt(p->value, axis.whole(), axis.scale().log));
    }
  };
  const auto addCompared = [&](std::size_t axis, const AxisView& view) {
    for (const ComparedRecord& other : compared_) {
      if (other.axis != axis) continue;
      for (std::size_t c = 0; c < other.record.count; ++c) {
        addPoints(other.record.series[c], other.offset, view);
      }
    }
  };
  const auto fit = [&](AxisView& axis) {
    if (!span.any) {
      axis.Reset();
      return;
    }
    if (!std::isfinite(span.lowestPositive)) span.lowestPositive = 0;
    const Range fitted = axis.scale().log ? LogRange(span) : LinearRange(span);
    axis.Reset();
    axis.Show(fitted.low, fitted.high);
  };
  if (valueFollows_) {
    restart();
    for (std::size_t c = 0; c < record_.count; ++c) addPoints(drawn_[c], 0, value_);
    addCompared(0, value_);
    fit(value_);
  }
  // Each axis of another unit over its records' values shown.
  for (std::size_t a = 0; a < others_.size(); ++a) {
    restart();
    addCompared(a + 1, others_[a].view);
    fit(others_[a].view);
  }
}

void PreviewChart::ApplyRanges() {
  FitValues();
  // Times of one day; across days, dates too (or the days after the first).
  const bool days = time_.shown().span() > kSecondsPerDay;
  timeAxis_->setTitleText(!days          ? tr("Time of day")
                          : record_.date ? tr("Date and time")
                                         : tr("Time of day and days after the first"));
  timeAxis_->setRange(time_.shown().low, time_.shown().high);
  timeAxis_->setStartValue(time_.shown().low);
  const Scale& scale = value_.scale();
  valueAxis_->setRange(scale.ToAxis(value_.shown().low), scale.ToAxis(value_.shown().high));
  valueAxis_->setStartValue(scale.ToAxis(value_.shown().low));
  // Dots on every event where few are shown.
  std::size_t inView = 0;
  for (std::size_t c = 0; c < record_.count; ++c) inView += PointsIn(drawn_[c], time_.shown());
  if ((inView <= kMostEventDots) != showEvents_) {
    showEvents_ = !showEvents_;
    for (QXYSeries* s : events_) {
      const ChartSeries& d = described_.at(s);
      if (d.role != SeriesRole::Line) continue;
      s->setPointsVisible(showEvents_ || d.points.size() == 1);
      s->setMarkerSize(kEventDotSize);
    }
  }
  labelledWidth_ = -1;  // the labels of other ranges
  Relabel();
  emit ShownRangeChanged();
}

void PreviewChart::Relabel() {
  if (relabelling_) return;
  relabelling_ = true;
  const QRectF area = plotArea();
  const double width = area.width() > 0 ? area.width() : kUnlaidPlot.width();
  const double height = area.height() > 0 ? area.height() : kUnlaidPlot.height();

  if (width != labelledWidth_) {
    labelledWidth_ = width;
    const QFontMetricsF metrics(timeAxis_->labelsFont());
    std::vector<TimeLabel> labels =
        TimeLabels(time_.shown(), width, record_.date,
                   [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
    if (oneLineLabels_) {
      // One line of labels: a day's label at midnight says the day, so that
      // a chart of several days does not read "00:00" at every label.
      for (TimeLabel& label : labels) {
        if (!label.day.isEmpty() && std::fmod(label.seconds, kSecondsPerDay) == 0) {
          label.time = label.day;
        }
        label.day.clear();
      }
    }
    if (labels != timeLabels_) {
      timeLabels_ = std::move(labels);
      for (const QString& label : timeAxis_->categoriesLabels()) timeAxis_->remove(label);
      for (std::size_t i = 0; i < timeLabels_.size(); ++i) {
        timeAxis_->append(CategoryText(timeLabels_[i], i), timeLabels_[i].seconds);
      }
    }
  }
  RelabelValues(height);
  ApplyOtherAxes();
  relabelling_ = false;
}

void PreviewChart::RelabelValues(double height) {
  std::vector<ValueTick> all = ValueTicks(value_.shown(), logScale(), height, labelUnit_);
  std::sort(all.begin(), all.end(),
            [](const ValueTick& a, const ValueTick& b) { return a.at < b.at; });
  std::vector<ValueTick> ticks;
  std::vector<double> minor;
  for (ValueTick& tick : all) {
    if (tick.text.isEmpty()) {
      minor.push_back(tick.at);
    } else {
      ticks.push_back(std::move(tick));
    }
  }
  if (minor != minorSteps_ && minorGrid_ != nullptr) {
    minorSteps_ = std::move(minor);
    // One line to and fro across every minor step: its turns lie a whole
    // span beyond the times on either side, where the plot never reaches.
    const Range whole = time_.whole();
    const double left = whole.low - whole.span();
    const double right = whole.high + whole.span();
    QList<QPointF> points;
    points.reserve(2 * static_cast<qsizetype>(minorSteps_.size()));
    bool rightward = true;
    for (const double at : minorSteps_) {
      points.append({rightward ? left : right, at});
      points.append({rightward ? right : left, at});
      rightward = !rightward;
    }
    minorGrid_->replace(points);
  }
  QStringList texts;
  for (const ValueTick& tick : ticks) texts.append(tick.text);
  const QList<qreal> was = [this] {
    QList<qreal> ends;
    for (const QString& label : valueAxis_->categoriesLabels()) {
      ends.append(valueAxis_->endValue(label));
    }
    return ends;
  }();
  QList<qreal> ends;
  for (const ValueTick& tick : ticks) ends.append(tick.at);
  if (texts == valueLabels_ && ends == was) return;
  valueLabels_ = texts;
  for (const QString& label : valueAxis_->categoriesLabels()) valueAxis_->remove(label);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    valueAxis_->append(ticks[i].text + QStringLiteral("<!--v%1-->").arg(i), ticks[i].at);
  }
}

std::optional<ChartHit> PreviewChart::PointNear(QPointF position, double radius) const {
  const QRectF area = plotArea().adjusted(-0.5, -0.5, 0.5, 0.5);
  std::optional<ChartHit> best;
  double bestDistance = radius * radius;
  for (QXYSeries* series : order_) {
    if (!HitTested(described_.at(series).role)) continue;
    const QList<QPointF> points = series->points();
    for (qsizetype i = 0; i < points.size(); ++i) {
      const QPointF at = PositionOf(ValueOfPoint(points[i]));
      if (!area.contains(at)) continue;
      const QPointF d = at - position;
      const double distance = d.x() * d.x() + d.y() * d.y();
      // Later series lie on top: a marker over its line's point wins.
      if (distance <= bestDistance) {
        bestDistance = distance;
        best = ChartHit{series, i, at};
      }
    }
  }
  return best;
}

std::optional<ChartPoint> PreviewChart::EventOf(const ChartHit& hit) const {
  const ChartSeries* described = Described(hit.series);
  if (described == nullptr || !HitTested(described->role) || hit.index < 0 ||
      static_cast<std::size_t>(hit.index) >= described->points.size()) {
    return std::nullopt;
  }
  return described->points[static_cast<std::size_t>(hit.index)];
}

QString PreviewChart::ToolTip(const ChartHit& hit) const {
  const std::optional<ChartPoint> p = EventOf(hit);
  if (!p) return {};
  const QString value = ValueText(p->event.value, labelUnit_, record_.limit);
  const QString time = p->event.timed ? EventTimeText(p->event.seconds, record_.date)
                                      : tr("its time stamp is no time of day");
  return tr("Event %1\n%2\n%3: %4")
      .arg(p->event.eventNumber)
      .arg(time)
      .arg(ColumnName(p->column, record_.count))
      .arg(value);
}

QImage RenderChart(std::unique_ptr<QChart> chart, QSize size) {
  // Given to the view at construction: a chart set later would orphan the view's own.
  QChartView view(chart.release());  // the view owns its chart
  view.setRenderHint(QPainter::Antialiasing);
  view.resize(size);
  return view.grab().toImage();
}

void PaintChart(QChart& chart, QPainter& painter, QSizeF size, QRectF target) {
  QGraphicsScene scene;
  scene.addItem(&chart);
  chart.resize(size);
  chart.layout()->activate();
  painter.setRenderHint(QPainter::Antialiasing);
  scene.render(&painter, target, QRectF(QPointF(0, 0), size));
  scene.removeItem(&chart);  // the chart is the caller's
}

}  // namespace korvan::chart
