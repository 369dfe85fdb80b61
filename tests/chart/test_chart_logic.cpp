// The chart's logic on data, no pixels: zooming and panning an axis, the choice
// of a logarithmic value axis and where values lie on it, the statistics and
// threshold counts of a shown range against a count of every event, and the
// time axis's labels for a span and a width.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <QObject>
#include <QTest>

#include "chart/range_statistics.hpp"
#include "chart/si_prefix.hpp"
#include "chart/time_axis.hpp"
#include "chart/value_scale.hpp"
#include "chart/value_ticks.hpp"
#include "chart/view_range.hpp"
#include "export/views/record_series.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace {

using korvan::ColumnValue;
using korvan::RecordSeries;
using korvan::SeriesPoint;
using korvan::chart::AxisView;
using korvan::chart::EventCount;
using korvan::chart::Range;
using korvan::chart::Scale;
using korvan::chart::TimeLabel;
using korvan::chart::ValueTick;
using State = ColumnValue::State;
namespace chr = std::chrono;

constexpr double kDay = 86400;

QByteArray Text(const Range& r) {
  return QByteArray::number(r.low, 'g', 10) + " to " + QByteArray::number(r.high, 'g', 10);
}

bool Near(double a, double b, double tolerance = 1e-9) {
  return std::abs(a - b) <= tolerance * std::max({1.0, std::abs(a), std::abs(b)});
}

bool Near(const Range& a, const Range& b) {
  return Near(a.low, b.low) && Near(a.high, b.high);
}

RecordSeries Read(const korvan::build::Record& record, std::size_t columns) {
  korvan::build::Recording file;
  file.Add(record, 512);
  korvan::MemoryInput input(file.bytes());
  korvan::NoProgress quiet;
  return korvan::ReadRecordSeries(input, {512, 1, 1}, columns, quiet);
}

// An EMI_EF record in dBµV/m (limit 147): readings from a pseudo-random walk,
// some above the limit, one entry a second.
korvan::build::Record FieldRecord(int entries) {
  korvan::build::Record r(7);
  r.Levels(1269, 769).Options(1);
  std::uint32_t x = 7;
  std::vector<int> peak;
  std::vector<int> average;
  for (int i = 0; i < entries; ++i) {
    x = x * 1103515245U + 12345U;
    int p = 1000 + static_cast<int>((x >> 16) % 380) + (i / 300 % 2) * 60;
    if (i % 211 == 17) p = 1500;  // overflow
    peak.push_back(p);
    average.push_back(p - 50 - static_cast<int>((x >> 8) % 40));
  }
  return korvan::testing::AddEntries(r, 10 * 3600, 1, peak, average);
}

// Statistics and threshold counts of events first to last of a full series,
// counted one by one.
struct Brute {
  std::uint64_t events = 0;
  korvan::chart::SeriesStatistics s;
  double sum = 0;
};

Brute Count(const RecordSeries& full, std::size_t series, std::uint32_t first, std::uint32_t last) {
  Brute b;
  for (const SeriesPoint& p : full.series[series]) {
    if (p.eventNumber < first || p.eventNumber > last) continue;
    ++b.events;
    if (p.value.state == State::Overflow) ++b.s.overflows;
    if (p.value.state != State::Number) continue;
    ++b.s.numbers;
    b.sum += p.value.value;
    b.s.lowest = std::isnan(b.s.lowest) ? p.value.value : std::min(b.s.lowest, p.value.value);
    b.s.highest = std::isnan(b.s.highest) ? p.value.value : std::max(b.s.highest, p.value.value);
  }
  b.s.mean = b.s.numbers > 0 ? b.sum / static_cast<double>(b.s.numbers) : NAN;
  return b;
}

std::uint64_t NumbersAtOrAbove(const RecordSeries& full, std::size_t series, double threshold,
                               std::uint32_t first, std::uint32_t last) {
  std::uint64_t n = 0;
  for (const SeriesPoint& p : full.series[series]) {
    if (p.eventNumber >= first && p.eventNumber <= last && p.value.state == State::Number &&
        p.value.value >= threshold) {
      ++n;
    }
  }
  return n;
}

// Seven pixels a character: a fixed-width font.
double Width(const QString& text) {
  return 7.0 * static_cast<double>(text.size());
}

}  // namespace

class ChartLogicTest final : public QObject {
  Q_OBJECT

 private slots:
  void zoomAndPanStayInsideTheWholeRange();
  void zoomAndPanALogarithmicAxisInDecades();
  void wheelAndNiceSteps();
  void logarithmicAxisWhereValuesSpanDecades();
  void valuesOnALogarithmicAxis();
  void logarithmicLabelsAtOneTwoAndFiveWhereThereIsRoom();
  void degenerateValuesGiveAFiniteAxisOfFewTicks();
  void statisticsOfEveryEventInTheRange();
  void statisticsOfAReducedRecordAreOfWholeColumns();
  void thresholdCountsOfAReducedRecord();
  void timeLabelsFitTheirWidth();
  void timeLabelsCarryTheDate();
  void timeLabelsOfDegenerateSpans();
  void valuesWithSiPrefixes();
};

void ChartLogicTest::zoomAndPanStayInsideTheWholeRange() {
  struct Step {
    const char* what;
    void (*act)(AxisView&);
    Range expected;
  };
  // Each from the whole range 0 to 100, least span 2.
  const Step steps[] = {
      {"zoom in about the middle", [](AxisView& a) { a.Zoom(50, 0.5); }, {25, 75}},
      // The anchor stays where it is: a quarter of the way along.
      {"zoom in about a quarter", [](AxisView& a) { a.Zoom(25, 0.5); }, {12.5, 62.5}},
      {"zoom out past the whole", [](AxisView& a) { a.Zoom(50, 3); }, {0, 100}},
      {"show reversed", [](AxisView& a) { a.Show(70, 30); }, {30, 70}},
      {"show beyond the low end", [](AxisView& a) { a.Show(-20, 10); }, {0, 30}},
      {"show less than the least span", [](AxisView& a) { a.Show(40, 40.5); }, {39.25, 41.25}},
      {"pan right", [](AxisView& a) { a.Show(20, 40), a.Pan(0.5); }, {30, 50}},
      {"pan past the high end", [](AxisView& a) { a.Show(20, 40), a.Pan(5); }, {80, 100}},
      {"pan past the low end", [](AxisView& a) { a.Show(20, 40), a.Pan(-5); }, {0, 20}},
      {"pan the whole range", [](AxisView& a) { a.Pan(0.3); }, {0, 100}},
      {"zoom about a point outside",
       [](AxisView& a) { a.Show(20, 40), a.Zoom(90, 0.5); },
       {30, 40}},
      {"reset", [](AxisView& a) { a.Show(20, 40), a.Reset(); }, {0, 100}},
      {"not a number", [](AxisView& a) { a.Show(NAN, 40), a.Zoom(50, NAN); }, {0, 100}},
  };
  for (const Step& step : steps) {
    AxisView axis({0, 100}, Scale{false}, 2);
    step.act(axis);
    QVERIFY2(Near(axis.shown(), step.expected), step.what + (": " + Text(axis.shown())));
    QCOMPARE(axis.whole(), (Range{0, 100}));
    QCOMPARE(axis.zoomed(), !(step.expected == Range{0, 100}));
  }
  // Fractions along the shown range, and back.
  AxisView axis({0, 100}, Scale{false}, 2);
  axis.Show(20, 40);
  QCOMPARE(axis.At(0.25), 25.0);
  QCOMPARE(axis.FractionOf(35), 0.75);
}

void ChartLogicTest::zoomAndPanALogarithmicAxisInDecades() {
  AxisView axis({1e-3, 1e3}, Scale{true}, 0.01);
  // Halving six decades about 1: three, from 10^-1.5 to 10^1.5.
  axis.Zoom(1, 0.5);
  QVERIFY2(Near(axis.shown(), {std::pow(10, -1.5), std::pow(10, 1.5)}), Text(axis.shown()));
  QVERIFY(Near(axis.FractionOf(1), 0.5));
  QVERIFY(Near(axis.At(1.0 / 3), std::pow(10, -0.5)));
  // A decade up, then beyond the top.
  axis.Pan(1.0 / 3);
  QVERIFY2(Near(axis.shown(), {std::pow(10, -0.5), std::pow(10, 2.5)}), Text(axis.shown()));
  axis.Pan(1);
  QVERIFY2(Near(axis.shown(), {1, 1e3}), Text(axis.shown()));
  // Zero or below has no place on the axis: its bottom.
  axis.Show(-5, 0.1);
  QVERIFY2(Near(axis.shown(), {1e-3, 0.1}), Text(axis.shown()));
  // A hundredth of a decade at the least.
  axis.Show(2, 2);
  QVERIFY(Near(std::log10(axis.shown().high / axis.shown().low), 0.01));
}

void ChartLogicTest::wheelAndNiceSteps() {
  QVERIFY(Near(korvan::chart::WheelFactor(120), 0.8));
  QVERIFY(Near(korvan::chart::WheelFactor(-120), 1.25));
  QVERIFY(Near(korvan::chart::WheelFactor(240), 0.64));
  QVERIFY(Near(korvan::chart::WheelFactor(60), std::sqrt(0.8)));  // a fine-grained wheel
  QCOMPARE(korvan::chart::WheelFactor(0), 1.0);
  const std::pair<double, double> steps[] = {
      {0.7, 1}, {1, 1}, {1.2, 2}, {2, 2}, {3, 5}, {7, 10}, {0.013, 0.02}, {4e-7, 5e-7}, {120, 200},
  };
  for (const auto& [rough, nice] : steps) {
    QVERIFY2(Near(korvan::chart::NiceStep(rough), nice), QByteArray::number(rough));
  }
  QCOMPARE(korvan::chart::NiceStep(0), 1.0);
  QCOMPARE(korvan::chart::NiceStep(-3), 1.0);
}

void ChartLogicTest::logarithmicAxisWhereValuesSpanDecades() {
  struct Case {
    const char* unit;
    double lowest, highest, lowestPositive;
    bool offered, byDefault;
  } cases[] = {
      {"W", 0.004, 720, 0.004, true, true},        // EIRP over five decades
      {"W/m\u00B2", 1e-8, 0.9, 1e-8, true, true},  // power density
      {"V/m", 1, 999, 1, true, false},             // under three decades
      {"V/m", 1, 1000.5, 1, true, true},           // just over
      {"V", 0, 5000, 3, true, true},               // a zero among volts: from the lowest above
      {"mV", -4, 0, 0, false, false},              // nothing above zero
      {"dB\u00B5V/m", 1, 1e6, 1, false, false},    // decibels are a logarithm already
      {"dBm", -80, -20, 0, false, false},
      {"", 1, 1e6, 1, false, false},  // an unknown mode's
  };
  for (const Case& c : cases) {
    const korvan::chart::ValueSpan span{c.lowest, c.highest, c.lowestPositive, true};
    QVERIFY2(korvan::chart::LogScaleOffered(c.unit, span) == c.offered, c.unit);
    QVERIFY2(korvan::chart::LogScaleByDefault(c.unit, span) == c.byDefault, c.unit);
  }
  QVERIFY(!korvan::chart::LogScaleOffered("W", {}));  // no value at all

  // The span of a record's values: the finite numbers and the overflow limit.
  RecordSeries s;
  s.count = 2;
  s.series[0] = {{1, 1, {State::Number, 0}},
                 {2, 2, {State::Infinite, INFINITY}},
                 {3, 3, {State::Overflow, 50}},
                 {4, 4, {State::None, 0}}};
  s.series[1] = {{1, 1, {State::Number, 0.25}}, {2, 2, {State::Number, -3}}};
  const korvan::chart::ValueSpan span = korvan::chart::SpanOf(s);
  QVERIFY(span.any);
  QCOMPARE(span.lowest, -3.0);
  QCOMPARE(span.highest, 50.0);
  QCOMPARE(span.lowestPositive, 0.25);
}

void ChartLogicTest::valuesOnALogarithmicAxis() {
  using korvan::chart::ValueSpan;
  // Room beyond the lowest value above zero and the highest, as on a linear
  // axis: a twentieth of their span in decades, a tenth of a decade at least.
  struct LogCase {
    ValueSpan span;
    double room;  // in decades
  } logCases[] = {
      {{0.004, 720, 0.004, true}, std::log10(720 / 0.004) / 20},
      {{0, 100, 10, true}, 0.1},  // from the lowest above zero
      {{5, 5, 5, true}, 0.1},
  };
  for (const LogCase& c : logCases) {
    const Range r = korvan::chart::LogRange(c.span);
    QVERIFY2(Near(std::log10(c.span.lowestPositive / r.low), c.room) &&
                 Near(std::log10(r.high / c.span.highest), c.room),
             Text(r));
  }
  // Linear: room beyond the values, rounded to steps, and never below 0 for
  // values that are not.
  const Range linear = korvan::chart::LinearRange(ValueSpan{0.2, 9.7, 0.2, true});
  QVERIFY2(linear.low == 0 && linear.high >= 9.7 * 1.05 - 1e-9 && linear.high <= 11, Text(linear));
  const Range signedRange = korvan::chart::LinearRange(ValueSpan{-80, -20, 0, true});
  QVERIFY2(signedRange.low <= -83 && signedRange.high >= -17 && signedRange.high <= -10,
           Text(signedRange));

  const Range whole{1e-3, 1e3};
  QCOMPARE(korvan::chart::DrawnAt({State::Number, 0}, whole, true), 1e-3);
  QCOMPARE(korvan::chart::DrawnAt({State::Number, -2}, whole, true), 1e-3);
  QCOMPARE(korvan::chart::DrawnAt({State::Number, 0}, whole, false), 0.0);
  QCOMPARE(korvan::chart::DrawnAt({State::Number, 0.5}, whole, true), 0.5);
  QCOMPARE(korvan::chart::DrawnAt({State::Infinite, INFINITY}, whole, true), 1e3);
  QCOMPARE(korvan::chart::DrawnAt({State::Overflow, 147}, whole, true), 147.0);
}

// A logarithmic axis of a few decades labels 2 and 5 times each decade where
// they stand as far apart as decades must (demo record 13, 5 V to 611 V, had
// only "10 V" and "100 V"); blank minor steps only where a decade is taller.
void ChartLogicTest::logarithmicLabelsAtOneTwoAndFiveWhereThereIsRoom() {
  const korvan::chart::LabelUnit volts = korvan::chart::LabelUnitOf("V");
  struct Case {
    const char* what;
    Range shown;
    double pixels;
    std::vector<double> labelled;
    std::size_t blank;
  } cases[] = {
      {"two decades, 90 px each", {4, 700}, 200, {5, 10, 20, 50, 100, 200, 500}, 0},
      {"two decades, 45 px each", {4, 700}, 100, {10, 100}, 0},
      {"three decades, 200 px each",
       {1, 1000},
       600,
       {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000},
       18},
      {"thirty decades", {1e-15, 1e15}, 600, {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<double> labelled;  // where on the axis: the logarithms
    std::size_t blank = 0;
    for (const ValueTick& t : korvan::chart::ValueTicks(c.shown, true, c.pixels, volts)) {
      if (t.text.isEmpty()) {
        ++blank;
      } else {
        labelled.push_back(t.at);
      }
    }
    std::sort(labelled.begin(), labelled.end());
    if (c.labelled.empty()) {
      // Every other decade: no steps between them.
      QVERIFY2(!labelled.empty(), c.what);
      for (const double at : labelled) QVERIFY2(std::abs(at - std::round(at)) < 1e-9, c.what);
    } else {
      QVERIFY2(labelled.size() == c.labelled.size(), c.what);
      for (std::size_t i = 0; i < labelled.size(); ++i) {
        QVERIFY2(std::abs(labelled[i] - std::log10(c.labelled[i])) < 1e-9, c.what);
      }
    }
    QVERIFY2(blank == c.blank, c.what);
  }
}

// Values no record of the monitor's usual settings holds, but a record's
// bytes can: zeros on a logarithmic axis, no value above zero, infinities and
// NaN, hundreds of decades (a power density's subnormal doubles), both ends
// of a double. Each axis is finite, a logarithmic one starts above zero at the
// least value above it, and its ticks are as few as the pixels have room for
// however it is zoomed.
void ChartLogicTest::degenerateValuesGiveAFiniteAxisOfFewTicks() {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kLeast = std::numeric_limits<double>::denorm_min();
  constexpr double kPixels = 300;
  // Major ticks no closer than the least label height allows, minor ones up to
  // eight more a decade where a decade has a hundred pixels.
  const auto fewEnough = [](const std::vector<ValueTick>& ticks) {
    return ticks.size() <= 2 + 9 * static_cast<std::size_t>(kPixels / 24);
  };
  const ColumnValue inf{State::Infinite, INFINITY};
  struct Case {
    const char* what;
    std::vector<ColumnValue> values;
    bool logOffered;
  } cases[] = {
      {"zeros among watts", {{State::Number, 0}, {State::Number, 5}, {State::Number, 5000}}, true},
      {"zeros alone", {{State::Number, 0}, {State::Number, 0}}, false},
      {"negatives and zero", {{State::Number, -7}, {State::Number, 0}, {State::Number, 3}}, true},
      {"nothing above zero", {{State::Number, -7}, {State::Number, -1}}, false},
      {"infinities", {inf, {State::Number, 1}, {State::Number, 100}}, true},
      {"infinities alone", {inf, inf}, false},
      {"not a number", {{State::Number, NAN}, {State::Number, 2}, {State::Number, 20}}, true},
      {"320 decades", {{State::Number, 0}, {State::Number, 3.6e-320}, {State::Number, 1.07}}, true},
      {"600 decades", {{State::Number, 1e-300}, {State::Number, 1e300}}, true},
      {"a double's least and largest", {{State::Number, kLeast}, {State::Number, kMax}}, true},
      {"across both ends of a double", {{State::Number, -kMax}, {State::Number, kMax}}, true},
      {"the largest alone", {{State::Number, kMax}}, true},
      {"the least alone", {{State::Number, kLeast}}, true},
      {"one value", {{State::Number, 7}, {State::Number, 7}}, true},
      {"an overflow at a huge limit", {{State::Overflow, 1e300}, {State::Number, 1e-300}}, true},
      {"no value", {{State::None, 0}}, false},
  };
  for (const Case& c : cases) {
    RecordSeries s;
    s.unit = "W";
    s.count = 1;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      s.series[0].push_back(
          {static_cast<double>(i), static_cast<std::uint32_t>(i + 1), c.values[i]});
    }
    const korvan::chart::ValueSpan span = korvan::chart::SpanOf(s);
    QVERIFY2(korvan::chart::LogScaleOffered(s.unit, span) == c.logOffered, c.what);
    const korvan::chart::LabelUnit unit = korvan::chart::LabelUnitOf(s.unit);
    for (const bool log : {false, true}) {
      if (log && !c.logOffered) continue;
      const QByteArray what = QByteArray(c.what) + (log ? ", logarithmic: " : ", linear: ");
      const Range whole = log ? korvan::chart::LogRange(span) : korvan::chart::LinearRange(span);
      QVERIFY2(std::isfinite(whole.low) && std::isfinite(whole.high) && whole.low < whole.high,
               what + Text(whole));
      if (log) {
        // From the least value above zero (or a little below it) to the largest.
        QVERIFY2(whole.low > 0 && whole.low <= span.lowestPositive, what + Text(whole));
        QVERIFY2(whole.high >= span.highest, what + Text(whole));
      } else {
        // Within a quarter of a double's range either way, where the values reach beyond.
        QVERIFY2(whole.low <= std::max(span.lowest, -kMax / 4) &&
                     whole.high >= std::min(span.highest, kMax / 4),
                 what + Text(whole));
      }
      AxisView axis(whole, Scale{log}, log ? 0.01 : whole.span() * 1e-6);
      const auto check = [&](const char* step) {
        const Range shown = axis.shown();
        QVERIFY2(std::isfinite(shown.low) && std::isfinite(shown.high) && shown.low <= shown.high &&
                     shown.low >= whole.low && shown.high <= whole.high && (!log || shown.low > 0),
                 what + step + ": " + Text(shown));
        const std::vector<ValueTick> ticks = korvan::chart::ValueTicks(shown, log, kPixels, unit);
        QVERIFY2(fewEnough(ticks), what + step + ": " + QByteArray::number(ticks.size()));
        for (const ValueTick& t : ticks) QVERIFY2(std::isfinite(t.at), what + step);
      };
      check("whole");
      QVERIFY2(!korvan::chart::ValueTicks(whole, log, kPixels, unit).empty() || log,
               what + "no tick");
      axis.Zoom(axis.At(0.5), 1e-300);
      check("zoomed in");
      axis.Pan(0.7);
      check("panned");
      axis.Pan(-5);
      check("panned past the low end");
      axis.Pan(NAN);
      check("panned by no number");
      axis.Zoom(axis.At(0.5), 1e300);
      check("zoomed out");
      axis.Zoom(axis.At(0.5), 0.5);
      axis.Pan(5);
      check("half panned past the high end");
      axis.Show(whole.low, whole.low);
      check("shown at its bottom");
    }
  }
  // A range that is no range has no ticks.
  const korvan::chart::LabelUnit volts = korvan::chart::LabelUnitOf("V");
  for (const Range r : {Range{0, 10}, Range{-1, 10}, Range{NAN, 1}, Range{1, INFINITY}, Range{5, 5},
                        Range{10, 1}}) {
    QVERIFY2(korvan::chart::ValueTicks(r, true, kPixels, volts).empty(), Text(r));
  }
  for (const Range r : {Range{NAN, 1}, Range{-INFINITY, 1}, Range{5, 5}}) {
    QVERIFY2(korvan::chart::ValueTicks(r, false, kPixels, volts).empty(), Text(r));
  }
  // An axis of no height has as many ticks as one of a pixel; one of endless
  // height, as many as the tallest axis drawn.
  for (const double pixels : {0.0, -5.0, double{NAN}, double{INFINITY}}) {
    for (const bool log : {false, true}) {
      const auto ticks = korvan::chart::ValueTicks({1, 1e300}, log, pixels, volts);
      const std::size_t most = std::isinf(pixels) ? 1'000'000 : 4;
      QVERIFY2(!ticks.empty() && ticks.size() <= most, QByteArray::number(pixels));
    }
  }
  // A step of a nice size exists down to a double's least and up to its largest.
  for (const double rough : {kLeast, 1e-320, 1e-310, 1e307, kMax}) {
    const double step = korvan::chart::NiceStep(rough);
    QVERIFY2(std::isfinite(step) && step >= rough * (1 - 1e-9), QByteArray::number(rough));
  }
}

// A record with every event among its points: the statistics and counts of a
// range are those of the events inside it.
void ChartLogicTest::statisticsOfEveryEventInTheRange() {
  const RecordSeries full = Read(FieldRecord(900), 0);
  QVERIFY(full.columns.empty());
  const double start = full.series[0].front().seconds;
  struct Case {
    const char* what;
    Range seconds;
    std::uint32_t first, last;
  } cases[] = {
      {"all", {0, 2 * kDay}, 1, 900},
      {"events 101 to 400", {start + 99.5, start + 399.5}, 101, 400},
      {"one event", {start + 10, start + 10}, 11, 11},
      {"none", {0, start - 1}, 0, 0},
  };
  for (const Case& c : cases) {
    const korvan::chart::RangeStatistics s = korvan::chart::StatisticsOf(full, c.seconds);
    QVERIFY2(s.firstEvent == c.first && s.lastEvent == c.last, c.what);
    QVERIFY(!s.wholeColumns);
    for (std::size_t series = 0; series < 2; ++series) {
      const Brute b = Count(full, series, c.first, c.last);
      QVERIFY2(s.events == b.events, c.what);
      const korvan::chart::SeriesStatistics& got = s.series[series];
      QVERIFY2(got.numbers == b.s.numbers && got.overflows == b.s.overflows, c.what);
      if (b.s.numbers == 0) {
        QVERIFY(std::isnan(got.mean));
        continue;
      }
      QVERIFY2(got.lowest == b.s.lowest && got.highest == b.s.highest, c.what);
      QVERIFY2(Near(got.mean, b.s.mean, 1e-12), c.what);
      for (const double threshold : {100.0, 120.0, 130.5, 146.9, 147.0, 200.0}) {
        const EventCount n = korvan::chart::EventsAtOrAbove(full, series, threshold, c.seconds);
        const std::uint64_t numbers = NumbersAtOrAbove(full, series, threshold, c.first, c.last);
        // An overflow carries the limit, 147: it reaches every threshold up to it.
        const std::uint64_t all = numbers + (threshold <= 147 ? b.s.overflows : 0);
        QVERIFY2(n == (EventCount{all, all}),
                 c.what + QByteArray(" at or above ") + QByteArray::number(threshold));
      }
    }
  }
  QVERIFY(Count(full, 0, 1, 900).s.overflows > 0);
}

// A reduced record: over whole pixel columns, as its tallies give them.
void ChartLogicTest::statisticsOfAReducedRecordAreOfWholeColumns() {
  const auto record = FieldRecord(3000);
  const RecordSeries full = Read(record, 0);
  const RecordSeries reduced = Read(record, 40);
  QCOMPARE(reduced.columns.size(), 40U);
  const double start = full.series[0].front().seconds;
  for (const Range seconds : {Range{0, 2 * kDay}, Range{start + 500.5, start + 1700.2},
                              Range{start + 1000, start + 1001}}) {
    const korvan::chart::RangeStatistics s = korvan::chart::StatisticsOf(reduced, seconds);
    QVERIFY(s.wholeColumns);
    // The columns that hold an event of the range, whole: no more.
    QVERIFY2(s.firstSeconds <= std::max(seconds.low, start) && s.lastSeconds >= seconds.low,
             Text(seconds));
    QVERIFY(s.firstSeconds > seconds.low - 3000.0 / 40 - 1);
    QVERIFY(s.lastSeconds < seconds.high + 3000.0 / 40 + 1);
    for (std::size_t series = 0; series < 2; ++series) {
      const Brute b = Count(full, series, s.firstEvent, s.lastEvent);
      const korvan::chart::SeriesStatistics& got = s.series[series];
      QVERIFY2(s.events == b.events, Text(seconds));
      QVERIFY(got.numbers == b.s.numbers && got.overflows == b.s.overflows);
      QVERIFY(got.lowest == b.s.lowest && got.highest == b.s.highest);
      QVERIFY2(Near(got.mean, b.s.mean, 1e-12), Text(seconds));
    }
  }
  QVERIFY(korvan::chart::StatisticsOf(reduced, {0, start - 1}).events == 0);
}

void ChartLogicTest::thresholdCountsOfAReducedRecord() {
  const auto record = FieldRecord(3000);
  const RecordSeries full = Read(record, 0);
  const RecordSeries reduced = Read(record, 40);
  const double start = full.series[0].front().seconds;
  for (const double threshold : {50.0, 110.0, 125.0, 140.0, 147.0, 300.0}) {
    for (std::size_t series = 0; series < 2; ++series) {
      const QByteArray what = "at or above " + QByteArray::number(threshold) + " in series " +
                              QByteArray::number(series);
      // The whole record: exact, from the distribution of its values.
      const Range all{0, 2 * kDay};
      QVERIFY2(korvan::chart::EventsAtOrAbove(reduced, series, threshold, all) ==
                   korvan::chart::EventsAtOrAbove(full, series, threshold, all),
               what);
      // A part: between the least and the most the columns allow, and exact
      // where no column straddles the threshold.
      const Range part{start + 700, start + 2100};
      const korvan::chart::RangeStatistics columns = korvan::chart::StatisticsOf(reduced, part);
      const EventCount exact = korvan::chart::EventsAtOrAbove(
          full, series, threshold, {columns.firstSeconds, columns.lastSeconds});
      const EventCount bounds = korvan::chart::EventsAtOrAbove(reduced, series, threshold, part);
      QVERIFY2(bounds.least <= exact.least && exact.most <= bounds.most, what);
      if (threshold == 50 || threshold == 300) QVERIFY2(bounds == exact, what);
      if (threshold == 125 && series == 0) QVERIFY2(!bounds.exact(), what);
    }
  }
}

void ChartLogicTest::timeLabelsFitTheirWidth() {
  struct Case {
    const char* what;
    Range shown;
    double pixels;
    double step;       // the labels' step, in seconds
    QString first;     // the first label's time
    bool withSeconds;  // steps below a minute show seconds
  } cases[] = {
      {"a minute, wide", {36000, 36060}, 900, 10, QStringLiteral("10:00:00"), true},
      {"a minute, narrow", {36000, 36060}, 300, 30, QStringLiteral("10:00:00"), true},
      {"an hour", {36000.5, 39600}, 900, 300, QStringLiteral("10:05"), false},
      {"a day", {0, kDay}, 1000, 2 * 3600, QStringLiteral("00:00"), false},
      {"a day, small", {0, kDay}, 240, 12 * 3600, QStringLiteral("00:00"), false},
  };
  for (const Case& c : cases) {
    const auto labels = korvan::chart::TimeLabels(c.shown, c.pixels, std::nullopt, Width);
    QVERIFY2(labels.size() >= 2, c.what);
    QVERIFY2(labels[1].seconds - labels[0].seconds == c.step,
             c.what + (": " + QByteArray::number(labels[1].seconds - labels[0].seconds)));
    QCOMPARE(labels[0].time, c.first);
    QCOMPARE(labels[0].time.size(), c.withSeconds ? 8 : 5);
  }
  // Whatever the span and width, every label has its room: the step, and the
  // width over the labels and one, each at least the widest label and the gap.
  for (const double span : {10.0, 100.0, 3000.0, 7e4, 3e5, 4e6}) {
    for (double pixels = 60; pixels <= 2500; pixels *= 1.3) {
      const Range shown{50000, 50000 + span};
      const auto labels = korvan::chart::TimeLabels(shown, pixels, chr::year(2024) / 2 / 28, Width);
      const QByteArray what = "span " + QByteArray::number(span) + " over " +
                              QByteArray::number(pixels, 'f', 0) + " pixels";
      QVERIFY2(!labels.empty(), what);
      double widest = 0;
      for (const TimeLabel& l : labels) {
        QVERIFY2(shown.Contains(l.seconds), what);
        widest = std::max({widest, Width(l.time), Width(l.day)});
      }
      if (labels.size() < 2) continue;
      const double step = (labels[1].seconds - labels[0].seconds) / span * pixels;
      QVERIFY2(step >= widest + korvan::chart::kLabelGap, what);
      QVERIFY2(pixels / static_cast<double>(labels.size() + 1) >= widest + korvan::chart::kLabelGap,
               what);
    }
  }
}

void ChartLogicTest::timeLabelsCarryTheDate() {
  // Three days from 8:00 on 28 February of a leap year.
  const Range shown{8 * 3600, 3 * kDay};
  const auto dated = korvan::chart::TimeLabels(shown, 900, chr::year(2024) / 2 / 28, Width);
  QStringList days;
  for (const TimeLabel& l : dated) {
    if (!l.day.isEmpty()) days.append(l.time + QLatin1Char(' ') + l.day);
  }
  // The first label, and the first of each later day, carry the date.
  QCOMPARE(days.front(), dated.front().time + QStringLiteral(" 2024-02-28"));
  QCOMPARE(days.mid(1),
           (QStringList{QStringLiteral("00:00 2024-02-29"), QStringLiteral("00:00 2024-03-01"),
                        QStringLiteral("00:00 2024-03-02")}));
  // Without a calendar date: "+Nd", and nothing under the first day's labels.
  const auto undated = korvan::chart::TimeLabels(shown, 900, std::nullopt, Width);
  QVERIFY(undated.front().day.isEmpty());
  days.clear();
  for (const TimeLabel& l : undated) {
    if (!l.day.isEmpty()) days.append(l.time + QLatin1Char(' ') + l.day);
  }
  QCOMPARE(days, (QStringList{QStringLiteral("00:00 +1d"), QStringLiteral("00:00 +2d"),
                              QStringLiteral("00:00 +3d")}));
  // Weeks: a label a day or more apart, each with its date.
  const auto weeks =
      korvan::chart::TimeLabels({0, 40 * kDay}, 800, chr::year(2023) / 12 / 30, Width);
  QVERIFY(weeks.size() >= 2);
  for (const TimeLabel& l : weeks) QVERIFY2(!l.day.isEmpty(), qPrintable(l.time));
  QCOMPARE(weeks[0].day, QStringLiteral("2023-12-30"));
  QVERIFY(std::fmod(weeks[1].seconds - weeks[0].seconds, kDay) == 0);

  // The dates of events.
  const auto date = chr::year(2023) / 12 / 31;
  QCOMPARE(korvan::chart::EventTimeText(kDay + 3723, date), QStringLiteral("2024-01-01 01:02:03"));
  QCOMPARE(korvan::chart::EventTimeText(kDay + 3723, std::nullopt), QStringLiteral("01:02:03 +1d"));
  QCOMPARE(korvan::chart::DayText(0, std::nullopt), QString());
  QCOMPARE(korvan::chart::DayText(60, chr::year(2024) / 1 / 1), QStringLiteral("2024-03-01"));
}

// Spans no chart of the usual records shows: many days (a clock that steps
// back at every event adds a day each), far beyond any record, narrower than a
// second, no span, no number. The labels are as few as the pixels have room
// for, inside the span and in order, or none.
void ChartLogicTest::timeLabelsOfDegenerateSpans() {
  struct Case {
    const char* what;
    Range shown;
    double pixels;
    bool labelled;
  } cases[] = {
      {"400 days", {0, 400 * kDay}, 800, true},
      {"a day for each of 2^26 events", {0, 67108864 * kDay}, 800, true},
      {"two seconds on day 300,000", {3e5 * kDay, 3e5 * kDay + 2}, 800, true},
      {"far beyond any record", {1e300, 2e300}, 800, true},
      {"half a second", {10, 10.5}, 800, true},
      {"one pixel", {0, kDay}, 1, false},
      {"no span", {5, 5}, 800, false},
      {"reversed", {10, 5}, 800, false},
      {"not a number", {NAN, 5}, 800, false},
      {"no end", {0, INFINITY}, 800, false},
      {"no pixels", {0, 100}, 0, false},
      {"endless pixels", {0, 100}, INFINITY, false},
  };
  for (const Case& c : cases) {
    const auto labels =
        korvan::chart::TimeLabels(c.shown, c.pixels, chr::year(2025) / 1 / 1, Width);
    QVERIFY2(labels.empty() != c.labelled, c.what);
    QVERIFY2(static_cast<double>(labels.size()) <= c.pixels / korvan::chart::kLabelGap + 2, c.what);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      QVERIFY2(c.shown.Contains(labels[i].seconds), c.what);
      QVERIFY2(i == 0 || labels[i].seconds > labels[i - 1].seconds, c.what);
      QVERIFY2(labels[i].time.size() == 5 || labels[i].time.size() == 8,
               qPrintable(labels[i].time));
    }
  }
  // The texts of times beyond any record say some time, as for any other.
  for (const double t : {1e300, -1e300, double{NAN}}) {
    QCOMPARE(korvan::chart::EventTimeText(t, std::nullopt).size() >= 8, true);
  }
}

// A value in the record's unit with the prefix that suits it, or the axis's.
void ChartLogicTest::valuesWithSiPrefixes() {
  using korvan::chart::LabelUnitOf;
  using korvan::chart::SiText;
  using korvan::chart::SiTextIn;
  const QLocale c = QLocale::c();
  struct Case {
    double value;
    const char* unit;
    const char* text;
  } cases[] = {
      {3e-05, "V/m", "30 µV/m"},       {1500, "V", "1.5 kV"},   {720, "W", "720 W"},
      {0.46464, "W", "464.64 mW"},     {0.002, "mV", "2 µV"},   {2500, "mV", "2.5 V"},
      {40.5, "dBµV/m", "40.5 dBµV/m"}, {-12, "dBm", "-12 dBm"}, {0, "W/m²", "0 W/m²"},
      {-0.004, "V", "-4 mV"},          {1000, "W", "1 kW"},     {999.5, "W", "999.5 W"},
  };
  for (const Case& k : cases) {
    QCOMPARE(SiText(k.value, LabelUnitOf(k.unit), 6, c), QString::fromUtf8(k.text));
  }
  // An axis's labels share the largest's prefix; the user's locale writes the digits.
  const auto volts = LabelUnitOf("V");
  QCOMPARE(SiTextIn(500, volts, 3, 6, c), QStringLiteral("0.5 kV"));
  QCOMPARE(SiTextIn(0, volts, -6, 6, c), QString::fromUtf8("0 µV"));
  QCOMPARE(SiText(0.0015, volts, 6, QLocale(QLocale::German)), QStringLiteral("1,5 mV"));
}

QTEST_APPLESS_MAIN(ChartLogicTest)

#include "test_chart_logic.moc"
