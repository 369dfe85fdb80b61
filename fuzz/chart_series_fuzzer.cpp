// The chart of any record. The input is a recording from offset 512 on, as
// the export harness takes it; each record it looks at is read as chart
// series, every entry its own point and reduced to a few pixel columns. The
// series' times never go back; the value axis over them (linear, and
// logarithmic where offered) is finite, a logarithmic one above zero from the
// least value above it, and stays so through zooms and pans the input picks,
// its ticks no more than the axis's pixels have room for; so are the time
// axis's labels, in order inside the span; the statistics of the whole range
// count every entry read. The chart itself is drawn into a small image at a
// size, scale, threshold, zoom and pan the input picks, and never asks Qt for
// a range that is not one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include "chart/preview_chart.hpp"
#include "chart/range_statistics.hpp"
#include "chart/time_axis.hpp"
#include "chart/value_scale.hpp"
#include "chart/value_ticks.hpp"
#include "chart/view_range.hpp"
#include "export/views/record_series.hpp"
#include "fuzz/fuzz_records.hpp"
#include "fuzz/fuzz_support.hpp"
#include "fuzz/qt_application.hpp"

namespace korvan::fuzz {
namespace {

using chart::AxisView;
using chart::Range;

// The input's choices, taken a few bits at a time.
class Picks {
 public:
  explicit Picks(std::uint64_t mix) : state_(mix) {}
  std::uint64_t Next(std::uint64_t count) {
    // A step of a 64-bit LCG, so that every pick has bits of its own.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return (state_ >> 33) % count;
  }
  template <typename T, std::size_t N>
  T From(const std::array<T, N>& table) {
    return table[Next(N)];
  }

 private:
  std::uint64_t state_;
};

bool Finite(Range r) {
  return std::isfinite(r.low) && std::isfinite(r.high);
}

// The ticks an axis of `pixels` can get at the most: the linear axis's labels
// and two, a logarithmic axis's every 24 pixels with eight minor ones each.
std::size_t MostTicks(double pixels) {
  return 4 + 9 * static_cast<std::size_t>(std::max(pixels, 1.0) / chart::kDecadeLabelPixels);
}

void CheckAxis(AxisView axis, const chart::LabelUnit& unit, Picks& picks) {
  static constexpr std::array<double, 7> kFactors{1e-300, 1e-6, 0.5, 0.8, 1.25, 3, 1e300};
  static constexpr std::array<double, 5> kPans{-5, -0.3, 0.01, 0.3, 5};
  static constexpr std::array<double, 6> kPlaces{0, -1, 1e308, -1e308, 5e-324, NAN};
  static constexpr std::array<double, 6> kPixels{1, 17, 120, 400, 2000, 16000};
  const Range whole = axis.whole();
  const bool log = axis.scale().log;
  for (int step = 0; step < 6; ++step) {
    switch (picks.Next(4)) {
      case 0:
        axis.Zoom(axis.At(static_cast<double>(picks.Next(5)) / 4), picks.From(kFactors));
        break;
      case 1:
        axis.Pan(picks.From(kPans));
        break;
      case 2:
        axis.Show(axis.At(static_cast<double>(picks.Next(9)) / 8), picks.From(kPlaces));
        break;
      default:
        axis.Reset();
        break;
    }
    const Range shown = axis.shown();
    KORVAN_FUZZ_CHECK(Finite(shown) && shown.low <= shown.high);
    KORVAN_FUZZ_CHECK(shown.low >= whole.low && shown.high <= whole.high);
    KORVAN_FUZZ_CHECK(!log || shown.low > 0);
    const double pixels = picks.From(kPixels);
    const std::vector<chart::ValueTick> ticks = chart::ValueTicks(shown, log, pixels, unit);
    KORVAN_FUZZ_CHECK(ticks.size() <= MostTicks(pixels));
    for (const chart::ValueTick& t : ticks) KORVAN_FUZZ_CHECK(std::isfinite(t.at));
  }
}

void CheckValueAxes(const RecordSeries& series, Picks& picks) {
  const chart::ValueSpan span = chart::SpanOf(series);
  if (span.any) {
    KORVAN_FUZZ_CHECK(std::isfinite(span.lowest) && span.lowest <= span.highest);
    // Nothing above zero: no least value above it.
    KORVAN_FUZZ_CHECK(span.lowestPositive == 0 ||
                      (span.lowestPositive > 0 && span.lowestPositive <= span.highest));
  }
  const chart::LabelUnit unit = chart::LabelUnitOf(series.unit);
  const Range linear = chart::LinearRange(span);
  KORVAN_FUZZ_CHECK(Finite(linear) && linear.low < linear.high && std::isfinite(linear.span()));
  CheckAxis(AxisView(linear, chart::Scale{false}, linear.span() * 1e-6), unit, picks);
  if (!chart::LogScaleOffered(series.unit, span)) return;
  const Range log = chart::LogRange(span);
  KORVAN_FUZZ_CHECK(Finite(log) && log.low > 0 && log.low < log.high);
  KORVAN_FUZZ_CHECK(log.low <= span.lowestPositive && log.high >= span.highest);
  CheckAxis(AxisView(log, chart::Scale{true}, 0.01), unit, picks);
}

void CheckTimes(const RecordSeries& series, Picks& picks) {
  for (std::size_t c = 0; c < series.count; ++c) {
    const auto& points = series.series[c];
    for (std::size_t i = 1; i < points.size(); ++i) {
      // The event clock adds a day where a time goes back.
      KORVAN_FUZZ_CHECK(points[i].seconds >= points[i - 1].seconds);
      KORVAN_FUZZ_CHECK(
          points[i].eventNumber > points[i - 1].eventNumber ||
          (!series.columns.empty() && points[i].eventNumber == points[i - 1].eventNumber));
    }
  }
  if (series.count == 0 || series.series[0].empty()) return;
  const Range seconds{series.series[0].front().seconds - 1, series.series[0].back().seconds + 1};
  static constexpr std::array<double, 5> kPixels{1, 40, 300, 1200, 16000};
  const double pixels = picks.From(kPixels);
  const auto labels = chart::TimeLabels(seconds, pixels, series.date, [](const QString& text) {
    return 7.0 * static_cast<double>(text.size());
  });
  KORVAN_FUZZ_CHECK(static_cast<double>(labels.size()) <= pixels / chart::kLabelGap + 2);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    KORVAN_FUZZ_CHECK(seconds.Contains(labels[i].seconds));
    KORVAN_FUZZ_CHECK(i == 0 || labels[i].seconds > labels[i - 1].seconds);
  }
  // The whole range's statistics are of every entry read.
  const chart::RangeStatistics all = chart::StatisticsOf(series, seconds);
  KORVAN_FUZZ_CHECK(all.events == series.entries());
  for (std::size_t c = 0; c < series.count; ++c) {
    const chart::EventCount above = chart::EventsAtOrAbove(series, c, 0, seconds);
    KORVAN_FUZZ_CHECK(above.least <= above.most && above.most <= series.entries());
  }
}

void CheckDrawn(const RecordSeries& series, Picks& picks) {
  static constexpr std::array<QSize, 4> kSizes{QSize(120, 90), QSize(200, 120), QSize(320, 200),
                                               QSize(480, 340)};
  static constexpr std::array<double, 6> kThresholds{0, -1, 1e-300, 100, 1e300, NAN};
  chart::PreviewChart chart(series, 1);
  if (picks.Next(2) == 0) chart.SetLogScale(!chart.logScale());
  if (picks.Next(2) == 0) chart.SetThreshold(picks.From(kThresholds));
  const QSize size = picks.From(kSizes);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    chart::PaintChart(chart, painter, QSizeF(size), QRectF(QPointF(0, 0), QSizeF(size)));
  }
  const QRectF area = chart.plotArea();
  const QPointF middle = area.center();
  chart.ZoomAt(middle, picks.Next(2) == 0 ? 0.05 : 4, Qt::Horizontal | Qt::Vertical);
  chart.PanBy(0.3, -0.3);
  const double width = std::max(area.width(), 800.0);  // the width before a layout
  KORVAN_FUZZ_CHECK(static_cast<double>(chart.timeLabels().size()) <= width / chart::kLabelGap + 2);
  KORVAN_FUZZ_CHECK(static_cast<std::size_t>(chart.valueLabels().size()) <=
                    MostTicks(std::max(area.height(), 400.0)));
  KORVAN_FUZZ_CHECK(Finite(chart.timeView().shown()) && Finite(chart.valueView().shown()));
  if (const auto hit = chart.PointNear(middle, 40)) (void)chart.ToolTip(*hit);
  (void)chart.Copy();
}

}  // namespace
}  // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  using namespace korvan::fuzz;
  EnsureQtApplication();
  FuzzRecording recording(std::span(data, size));
  Picks picks(recording.mix);
  for (const ListedRecord& record : recording.records) {
    for (const std::size_t columns : {std::size_t{0}, std::size_t{1 + picks.Next(40)}}) {
      NoProgress quiet;
      const RecordSeries series = ReadRecordSeries(recording.memory(), record, columns, quiet);
      CheckTimes(series, picks);
      CheckValueAxes(series, picks);
      CheckDrawn(series, picks);
    }
  }
  return 0;
}
