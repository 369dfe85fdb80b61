// The chart of a record's events: time of day across, the record's values in
// its own unit up; the ESD modes draw one line, the EMI and RF modes their peak
// and average. An empty value breaks the line; an overflow is drawn at the
// limit and an infinite value at the top of the axis, each with its own marker.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QChart>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QXYSeries>

#include "export/record_series.hpp"

namespace korvan::chart {

// What a series of the chart draws.
enum class SeriesRole {
  Line,      // one unbroken run of a value column
  Overflow,  // markers of "Overflow" values, at the limit
  Infinite,  // markers of values beyond a float, at the top of the axis
  Limit,     // the overflow limit, dashed, when a value lies above it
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

class PreviewChart final : public QChart {
  Q_OBJECT

 public:
  // listNumber: the record's 1-based list line.
  PreviewChart(const RecordSeries& series, std::int32_t listNumber);

  // The value column's name: "Value", or "Peak" and "Average".
  static QString ColumnName(std::size_t column, std::size_t count);

  // What a series of this chart draws; nullptr for a series of another chart.
  const ChartSeries* Described(const QAbstractSeries* series) const;
  // The tooltip of the point of `series` nearest to `at` (in the series' values):
  // its event number, time and value.
  QString ToolTip(QXYSeries* series, const QPointF& at);

  // The top of the value axis, where an infinite value is drawn.
  double top() const { return top_; }

 private:
  void AddColumn(const RecordSeries& series, std::size_t column);
  QXYSeries* Attach(std::unique_ptr<QXYSeries> series, ChartSeries described);

  QString unit_;
  std::size_t count_ = 0;
  double top_ = 1;
  bool showEvents_ = false;  // few enough points to dot every event
  std::unordered_map<const QAbstractSeries*, ChartSeries> described_;
};

// The x axis's label of a time: "hh:mm:ss", and "+Nd" on the days after the first.
QString TimeText(double seconds);

// The chart drawn into an image of `size` pixels, as the preview window shows it.
QImage RenderChart(std::unique_ptr<QChart> chart, QSize size);

}  // namespace korvan::chart
