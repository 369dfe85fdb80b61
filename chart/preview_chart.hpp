// The chart of a record's events: time across, the record's values in its own
// unit up, labelled with SI prefixes (µV/m, not 3e-05); the EMI and RF modes
// draw their peak over their average as lines, the ESD modes each discharge
// as a stem with a marker on top. An empty value breaks a line; an overflow is
// drawn at the limit and an infinite value at the top of the axis, each with
// its own marker. The ranges it shows can be zoomed and panned, its value axis
// made logarithmic, and a threshold drawn across it. A zoomed chart draws the
// stretch of the record read again for the shown range (its detail) in place
// of the whole record's reduced points there, and events can be marked.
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
#include <QStringList>
#include <QXYSeries>

#include "chart/si_prefix.hpp"
#include "chart/time_axis.hpp"
#include "chart/value_scale.hpp"
#include "chart/view_range.hpp"
#include "chart/zoom_history.hpp"
#include "export/views/record_series.hpp"

class QCategoryAxis;
class QLineSeries;
class QPainter;

namespace korvan::chart {

// What a series of the chart draws.
enum class SeriesRole {
  Line,         // one unbroken run of a value column
  Stems,        // a value column's events as stems up from the axis (the ESD modes)
  Tops,         // the same events' values, a marker on each stem
  Overflow,     // markers of "Overflow" values, at the limit
  Infinite,     // markers of values beyond a float, at the top of the axis
  Limit,        // the overflow limit, dashed, when a value lies above it
  Key,          // no points: a value column's legend entry, in column order
  Threshold,    // the threshold the user set, dashed across the chart
  Marked,       // the events marked (the rows selected in the events table)
  Grid,         // the minor steps of a logarithmic value axis, as lines across
  Mean,         // a dense stretch's mean value per pixel column, over its band
  Cursor,       // a cursor's line across the chart at its event's time
  CursorMark,   // a cursor's marker on its event
  Compared,     // a value column of a record laid over the chart
  ComparedKey,  // no points: a compared record's legend entry
};

// The two cursors, by number.
inline constexpr std::size_t kCursors = 2;

// A point of the chart and the event it stands for.
struct ChartPoint {
  SeriesPoint event;
  std::size_t column = 0;  // 0 the value or peak, 1 the average
};

struct ChartSeries {
  SeriesRole role = SeriesRole::Line;
  std::size_t column = 0;  // a line's value column; markers carry theirs per point
  std::vector<ChartPoint>
      points;            // in the order of the series' own points (a stem's three are one)
  std::size_t axis = 0;  // the value axis: 0 the record's, else one of another unit
  double offset = 0;     // seconds added to the points' times (a compared record's days)
};

// A record laid over the chart, to compare with the chart's own.
struct ComparedRecord {
  int id = 0;
  RecordSeries record;
  QString name;          // its legend's words: "monitorB.esd 00002 EMI_EF"
  double offset = 0;     // seconds added to its times: the days from the chart's record's
  std::size_t axis = 0;  // 0: the chart's value axis (the same unit), else one of its own
  QColor colour;
};

// A value axis of a unit other than the chart's record's, on the right.
struct OtherAxis {
  std::string unit;
  LabelUnit labelUnit;
  ValueSpan span;
  AxisView view;
  QCategoryAxis* axis = nullptr;  // owned by the chart
  QStringList labels;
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

  // A chart showing what this one shows (ranges, value axis, threshold,
  // detail, marks, heading), to draw at another size.
  std::unique_ptr<PreviewChart> Copy() const;

  // The value column's name: "Value", or "Peak" and "Average".
  static QString ColumnName(std::size_t column, std::size_t count);

  const RecordSeries& record() const { return record_; }
  // What a series of this chart draws; nullptr for a series of another chart.
  const ChartSeries* Described(const QAbstractSeries* series) const;
  // Whether the events are drawn as stems (the ESD modes) rather than lines.
  bool stems() const { return stems_; }
  // Whether the stretch drawn holds more events than the chart has pixel
  // columns: each column is then drawn as a light band from its lowest to
  // its highest value (the line through them, in a light colour) with a
  // line of its mean over it (the average's over the peak's), and the ESD
  // modes' events as that band, not as stems.
  bool dense() const { return dense_; }

  // Draws `detail`, the entries a range read gave for the time range `shown`,
  // in place of the whole record's points from its first to its last event;
  // nothing draws the whole record's points again.
  void SetDetail(std::optional<RecordSeries> detail, Range shown = {});
  const RecordSeries* detail() const { return detail_ ? &*detail_ : nullptr; }
  // The time range the detail was read for.
  Range detailRange() const { return detailRange_; }

  // Lays `record` over the chart to compare, named `name` in the legend in a
  // colour of its own: on the one time axis (on the days its calendar date
  // gives, where both records have one, else by the time of day) and on the
  // value axis of its unit, the chart's own or one on the right; its id.
  int AddCompared(const RecordSeries& record, const QString& name);
  // Takes it away again (its axis too, where no other record has its unit).
  void RemoveCompared(int id);
  const std::vector<ComparedRecord>& compared() const { return compared_; }
  const std::vector<OtherAxis>& otherAxes() const { return others_; }

  // The events to mark (drawn over all else), or none.
  void SetMarked(std::vector<ChartPoint> points);
  const std::vector<ChartPoint>& marked() const { return marked_; }

  // The text over the chart; at first it names the record and its unit.
  void SetHeading(const QString& heading);
  const QString& heading() const { return title_; }

  // The event drawn nearest to `position` (in the chart's coordinates), within
  // `radius` pixels, among the points inside the plot area.
  std::optional<ChartHit> PointNear(QPointF position, double radius) const;
  // The event a hit stands for.
  std::optional<ChartPoint> EventOf(const ChartHit& hit) const;
  // Its event number, time and value.
  QString ToolTip(const ChartHit& hit) const;

  // Where a time and value lie in the chart's coordinates, and back.
  QPointF PositionOf(QPointF timeAndValue) const;
  QPointF ValueAt(QPointF position) const;
  // The time and value a series' point stands for (on a logarithmic axis the
  // series hold the values' logarithms).
  QPointF ValueOfPoint(QPointF seriesPoint) const;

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
  // Shows these times (seconds), as far as the whole range allows.
  void ShowTimes(Range seconds, ViewChange kind = ViewChange::Jump);
  // Shows `seconds` in the middle of the times shown, their span kept.
  void CentreOn(double seconds);
  void ResetZoom();

  // What the chart shows, and back to a view it showed: each zoom, pan and
  // jump above is a step of the history, a run of one kind one step.
  ShownView view() const { return {time_.shown(), value_.shown(), valueFollows_}; }
  void Back();
  void Forward();
  bool canGoBack() const { return history_.canGoBack(); }
  bool canGoForward() const { return history_.canGoForward(); }
  // The run of changes (a drag) ends: the next is a step of its own.
  void EndRun() { history_.EndRun(); }

  // A cursor on an event (nothing: none), drawn as a line across the chart
  // at its time with a marker on it, named in the legend with its time and value.
  void SetCursor(std::size_t which, std::optional<ChartPoint> at);
  const std::optional<ChartPoint>& cursor(std::size_t which) const { return cursors_.at(which); }
  // The event drawn nearest in time to `seconds` (of the value or peak
  // column, or `column`), for a cursor placed where no point lies.
  std::optional<ChartPoint> EventNearTime(double seconds, std::size_t column = 0) const;
  // Whether the value axis follows the times shown, fitted to the values
  // drawn there: until the values are zoomed or panned themselves, and again
  // once the whole record is shown.
  bool valueFollowsTime() const { return valueFollows_; }

  // A logarithmic value axis, for values in a linear unit with one above zero.
  bool logScaleOffered() const { return logOffered_; }
  bool logScale() const { return value_.scale().log; }
  void SetLogScale(bool log);

  // A dashed line across the chart at a value; nothing removes it.
  void SetThreshold(std::optional<double> value);
  std::optional<double> threshold() const { return threshold_; }

  // The time axis's labels as they stand for the plot area's width.
  const std::vector<TimeLabel>& timeLabels() const { return timeLabels_; }
  // The value axis's labels as they stand ("30 µV/m"), bottom up. The minor
  // steps of a logarithmic axis are lines of their own, not labels: the axis
  // gives each label its share of the height, which blank ones would take.
  const QStringList& valueLabels() const { return valueLabels_; }
  // Where those minor steps lie (on the axis: logarithms), bottom up.
  const std::vector<double>& minorSteps() const { return minorSteps_; }
  // The top of the whole value range, where an infinite value is drawn.
  double top() const { return value_.whole().high; }

 signals:
  // The ranges shown or the value axis changed.
  void ShownRangeChanged();
  // A cursor was set or taken away.
  void CursorsChanged();
  // The detail drawn changed (read for the range shown, or none).
  void DetailChanged();

 protected:
  // A small chart leaves out its title and the axes' titles, for the plot.
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  // The whole record's points, and the detail's between its ends.
  void Merge();
  // The series of the events, made again from the points merged.
  void BuildEvents();
  void AddColumn(std::size_t column);
  void AddMeans(std::size_t column);
  void AddStems(std::size_t column);
  void AddMarkers();
  void AddLegendKey(std::size_t column);
  void BuildMarked();
  void BuildCursors();
  // Shows `view`, outside the history.
  void Show(const ShownView& shown);
  QXYSeries* Attach(std::unique_ptr<QXYSeries> series, ChartSeries described);
  void Remove(QXYSeries* series);
  // Each series' points where its values lie on the value axis as it is.
  void Redraw(QXYSeries* series, const ChartSeries& described);
  void ApplyRanges();
  // A compact chart's legend over its plot's top left corner, of the entries
  // that tell its lines apart.
  void PlaceLegend();
  void ShowLegendEntries();
  // The value axis fitted to the values drawn in the times shown, where it follows them.
  void FitValues();
  void Relabel();
  void RelabelValues(double height);
  double AxisValue(const ColumnValue& v, std::size_t axis = 0) const;
  const AxisView& AxisOf(std::size_t axis) const;
  // The compared records' series, made again.
  void BuildCompared();
  // The whole time range of every record, kept shown as far as it can be.
  void SpanTimes();
  // The value axes over their records' values, and the axes of other units.
  void SpanValues();
  void ApplyOtherAxes();
  double StemBase() const;

  RecordSeries record_;
  std::int32_t listNumber_;
  LabelUnit labelUnit_;
  QString unit_;
  QString title_;
  bool compact_ = false;
  bool oneLineLabels_ = false;
  bool showEvents_ = false;  // few enough points to dot every event
  bool logOffered_ = false;
  bool stems_ = false;
  bool valueFollows_ = true;
  ValueSpan span_;
  AxisView time_;
  AxisView value_;
  std::optional<double> threshold_;
  std::optional<RecordSeries> detail_;
  Range detailRange_;
  std::array<std::vector<SeriesPoint>, 2> drawn_;  // per column, merged
  std::vector<SeriesColumn> drawnColumns_;         // the pixel columns of those, merged
  bool dense_ = false;
  std::vector<ChartPoint> marked_;
  std::array<std::optional<ChartPoint>, kCursors> cursors_;
  ValueSpan ownSpan_;  // the record's own values, without those compared
  std::vector<ComparedRecord> compared_;
  std::vector<OtherAxis> others_;
  std::vector<QXYSeries*> comparedSeries_;
  int nextCompared_ = 1;
  std::vector<QXYSeries*> cursorSeries_;
  ZoomHistory history_;
  QLineSeries* thresholdLine_ = nullptr;
  QXYSeries* markedSeries_ = nullptr;
  std::unordered_map<const QAbstractSeries*, ChartSeries> described_;
  std::vector<QXYSeries*> order_;   // the series as added
  std::vector<QXYSeries*> events_;  // those BuildEvents made

  QCategoryAxis* timeAxis_ = nullptr;   // owned by the chart
  QCategoryAxis* valueAxis_ = nullptr;  // owned by the chart
  std::vector<TimeLabel> timeLabels_;
  QStringList valueLabels_;
  std::vector<double> minorSteps_;
  QLineSeries* minorGrid_ = nullptr;
  double labelledWidth_ = -1;
  bool relabelling_ = false;
};

// The chart drawn into an image of `size` pixels, as the preview window shows it.
QImage RenderChart(std::unique_ptr<QChart> chart, QSize size);

// The chart laid out at `size` (in points of the painter's device) and drawn
// by `painter` into `target`: a picture of any device, vector ones included.
void PaintChart(QChart& chart, QPainter& painter, QSizeF size, QRectF target);

}  // namespace korvan::chart
