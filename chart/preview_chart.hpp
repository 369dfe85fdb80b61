// The chart of a record's events: time of day across, the record's values in
// its own unit up; the ESD modes draw one line, the EMI and RF modes their peak
// over their average. An empty value breaks the line; an overflow is drawn at
// the limit and an infinite value at the top of the axis, each with its own
// marker. The ranges it shows can be zoomed and panned, its value axis made
// logarithmic, and a threshold drawn across it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QChart>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QXYSeries>

#include "chart/time_axis.hpp"
#include "chart/value_scale.hpp"
#include "chart/view_range.hpp"
#include "export/record_series.hpp"

class QCategoryAxis;
class QLogValueAxis;
class QValueAxis;
class QAbstractAxis;
class QLineSeries;

namespace korvan::chart {

// What a series of the chart draws.
enum class SeriesRole {
  Line,       // one unbroken run of a value column
  Overflow,   // markers of "Overflow" values, at the limit
  Infinite,   // markers of values beyond a float, at the top of the axis
  Limit,      // the overflow limit, dashed, when a value lies above it
  Key,        // no points: a value column's legend entry, in column order
  Threshold,  // the threshold the user set, dashed across the chart
};

// A point of the chart and the event it stands for.
struct ChartPoint {
  SeriesPoint event;
  std::size_t column = 0;  // 0 the value or peak, 1 the average
};

struct ChartSeries {
  SeriesRole role = SeriesRole::Line;
  std::size_t column = 0;          // a line's value column; markers carry theirs per point
  std::vector<ChartPoint> points;  // in the order of the series' own points
};

// A point of the chart under the mouse.
struct ChartHit {
  QXYSeries* series = nullptr;
  qsizetype index = 0;
  QPointF position;  // in the chart's coordinates
};

class PreviewChart final : public QChart {
  Q_OBJECT

 public:
  // listNumber: the record's 1-based list line.
  PreviewChart(const RecordSeries& series, std::int32_t listNumber);
  ~PreviewChart() override;

  // The value column's name: "Value", or "Peak" and "Average".
  static QString ColumnName(std::size_t column, std::size_t count);

  const RecordSeries& record() const { return record_; }
  // What a series of this chart draws; nullptr for a series of another chart.
  const ChartSeries* Described(const QAbstractSeries* series) const;

  // The event drawn nearest to `position` (in the chart's coordinates), within
  // `radius` pixels, among the points inside the plot area.
  std::optional<ChartHit> PointNear(QPointF position, double radius) const;
  // Its event number, time and value.
  QString ToolTip(const ChartHit& hit) const;

  // Where a time and value lie in the chart's coordinates, and back.
  QPointF PositionOf(QPointF timeAndValue) const;
  QPointF ValueAt(QPointF position) const;

  // The ranges shown, in seconds and in the record's unit.
  const AxisView& timeView() const { return time_; }
  const AxisView& valueView() const { return value_; }
  bool zoomed() const { return time_.zoomed() || value_.zoomed(); }
  // The times and values inside a rectangle of the chart's coordinates.
  void ZoomTo(const QRectF& area, Qt::Orientations axes = Qt::Horizontal | Qt::Vertical);
  // The spans times `factor` about the point at `position`.
  void ZoomAt(QPointF position, double factor, Qt::Orientations axes);
  // Moves the ranges by parts of their spans (right and up positive).
  void PanBy(double across, double up);
  void ResetZoom();

  // A logarithmic value axis, for values in a linear unit with one above zero.
  bool logScaleOffered() const { return logOffered_; }
  bool logScale() const { return value_.scale().log; }
  void SetLogScale(bool log);

  // A dashed line across the chart at a value; nothing removes it.
  void SetThreshold(std::optional<double> value);
  std::optional<double> threshold() const { return threshold_; }

  // The time axis's labels as they stand for the plot area's width.
  const std::vector<TimeLabel>& timeLabels() const { return timeLabels_; }
  // The top of the whole value range, where an infinite value is drawn.
  double top() const { return value_.whole().high; }

 signals:
  // The ranges shown or the value axis changed.
  void ShownRangeChanged();

 protected:
  // A small chart leaves out its title and the axes' titles, for the plot.
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  void AddColumn(std::size_t column);
  void AddLegendKey(std::size_t column);
  QXYSeries* Attach(std::unique_ptr<QXYSeries> series, ChartSeries described);
  // Each series' points where its values lie on the value axis as it is.
  void Redraw(QXYSeries* series, const ChartSeries& described);
  void ApplyRanges();
  void Relabel();

  RecordSeries record_;
  QString unit_;
  QString title_;
  bool compact_ = false;
  bool oneLineLabels_ = false;
  bool showEvents_ = false;  // few enough points to dot every event
  bool logOffered_ = false;
  ValueSpan span_;
  AxisView time_;
  AxisView value_;
  std::optional<double> threshold_;
  QLineSeries* thresholdLine_ = nullptr;
  std::unordered_map<const QAbstractSeries*, ChartSeries> described_;
  std::vector<QXYSeries*> order_;  // the series as added

  QCategoryAxis* timeAxis_ = nullptr;        // owned by the chart
  QAbstractAxis* shownValueAxis_ = nullptr;  // the one of the two the chart holds
  std::unique_ptr<QValueAxis> linearAxis_;   // while the chart does not hold it
  std::unique_ptr<QLogValueAxis> logAxis_;   // while the chart does not hold it
  QValueAxis* linear_ = nullptr;
  QLogValueAxis* log_ = nullptr;
  std::vector<TimeLabel> timeLabels_;
  double labelledWidth_ = -1;
  bool relabelling_ = false;
};

// The chart drawn into an image of `size` pixels, as the preview window shows it.
QImage RenderChart(std::unique_ptr<QChart> chart, QSize size);

}  // namespace korvan::chart
