// The progress bar's rules: a maximum of 0 is ignored, progress is shown
// clamped to 0..maximum, and a range beyond int is scaled to fit the bar.
#include <cstdint>
#include <limits>

#include <QObject>
#include <QTest>

#include "app/gauge.hpp"
#include "gui_test_main.hpp"

using korvan::app::TCGauge;

class GaugeTest final : public QObject {
  Q_OBJECT

 private slots:
  void showsProgressWithinItsRange_data();
  void showsProgressWithinItsRange();
  void hugeRangeIsScaledToTheBar();
};

void GaugeTest::showsProgressWithinItsRange_data() {
  QTest::addColumn<qint64>("maximum");
  QTest::addColumn<qint64>("progress");
  QTest::addColumn<qint64>("shownMaximum");
  QTest::addColumn<qint64>("shownProgress");
  QTest::addColumn<int>("percent");
  QTest::newRow("plain") << qint64{2048} << qint64{512} << qint64{2048} << qint64{512} << 25;
  QTest::newRow("maximum 0 keeps 100")
      << qint64{0} << qint64{40} << qint64{100} << qint64{40} << 40;
  QTest::newRow("negative maximum ignored")
      << qint64{-5} << qint64{150} << qint64{100} << qint64{100} << 100;
  QTest::newRow("beyond the maximum")
      << qint64{1000} << qint64{1536} << qint64{1000} << qint64{1000} << 100;
  QTest::newRow("below 0") << qint64{1000} << qint64{-512} << qint64{1000} << qint64{0} << 0;
  QTest::newRow("percent truncates") << qint64{3} << qint64{2} << qint64{3} << qint64{2} << 66;
}

void GaugeTest::showsProgressWithinItsRange() {
  QFETCH(qint64, maximum);
  QFETCH(qint64, progress);
  QFETCH(qint64, shownMaximum);
  QFETCH(qint64, shownProgress);
  QFETCH(int, percent);
  TCGauge gauge;
  gauge.SetProgress(0);
  gauge.SetMaxValue(maximum);
  gauge.SetProgress(progress);
  QCOMPARE(gauge.MaxValue(), shownMaximum);
  QCOMPARE(gauge.ProgressValue(), shownProgress);
  QCOMPARE(gauge.PercentDone(), percent);
  QCOMPARE(gauge.maximum(), static_cast<int>(shownMaximum));
  QCOMPARE(gauge.value(), static_cast<int>(shownProgress));
}

void GaugeTest::hugeRangeIsScaledToTheBar() {
  TCGauge gauge;
  constexpr std::int64_t kHuge = std::int64_t{1} << 40;
  gauge.SetMaxValue(kHuge);
  gauge.SetProgress(kHuge / 4 * 3);
  QCOMPARE(gauge.MaxValue(), kHuge);
  QVERIFY(gauge.maximum() > 0);
  QVERIFY(gauge.maximum() <= std::numeric_limits<int>::max());
  QCOMPARE(gauge.value(), gauge.maximum() / 4 * 3);
  QCOMPARE(gauge.PercentDone(), 75);

  // Back to a small range: the bar is no longer scaled.
  gauge.SetMaxValue(10);
  QCOMPARE(gauge.ProgressValue(), std::int64_t{10});
  QCOMPARE(gauge.maximum(), 10);
  QCOMPARE(gauge.value(), 10);
}

KORVAN_GUI_TEST_MAIN(GaugeTest)
#include "test_gauge.moc"
