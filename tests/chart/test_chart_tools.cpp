// The chart as an engineer's tool, on data: value labels that read whole at
// every size, the value axis fitted to the events of the shown time range,
// the legend's numbers in the user's locale, dense records drawn as their
// envelope with the mean over it, the cursors, the zoom history and other
// records laid over the chart on one time axis.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <QApplication>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegendMarker>
#include <QLocale>
#include <QObject>
#include <QTest>

#include "chart/preview_chart.hpp"
#include "export/record_series.hpp"
#include "recording/opened_recording.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace {

using korvan::ColumnValue;
using korvan::RecordSeries;
using korvan::SeriesPoint;
using korvan::chart::ChartSeries;
using korvan::chart::PreviewChart;
using korvan::chart::Range;
using korvan::chart::SeriesRole;
using State = ColumnValue::State;

// A record of the demo recording by its list line, read as the window reads it.
RecordSeries DemoRecord(int line, std::size_t columns = 1200) {
  const std::vector<std::uint8_t> bytes = korvan::build::DemoRecording();
  korvan::MemoryInput input(bytes);
  korvan::NoProgress quiet;
  const korvan::RecordList list = korvan::ScanRecording(input, quiet);
  const korvan::ListedRecord record = korvan::ListedAt(list, static_cast<std::size_t>(line - 1));
  return korvan::ReadRecordSeries(input, record, columns, quiet);
}

// A built record, read as the window reads it.
RecordSeries BuiltRecord(const korvan::build::Record& record, std::size_t columns = 1200) {
  korvan::build::Recording file;
  file.Add(record, 512);
  korvan::MemoryInput input(file.bytes());
  korvan::NoProgress quiet;
  return korvan::ReadRecordSeries(input, {512, 1, 1}, columns, quiet);
}

// The texts the chart's scene shows, as drawn: an axis label that does not
// fit its room is cut to "..." by the chart.
QStringList ShownTexts(const QChartView& view) {
  QStringList texts;
  for (const QGraphicsItem* item : view.scene()->items()) {
    const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
    if (text != nullptr && text->isVisible()) texts.append(text->toPlainText());
  }
  return texts;
}

}  // namespace

class ChartToolsTest final : public QObject {
  Q_OBJECT

 private slots:
  void logarithmicLabelsReadWholeAtEverySize_data();
  void logarithmicLabelsReadWholeAtEverySize();
};

void ChartToolsTest::logarithmicLabelsReadWholeAtEverySize_data() {
  QTest::addColumn<int>("line");
  QTest::addColumn<QSize>("size");
  // Demo records by their list line; 0: power densities over 300 decades.
  for (const int line : {12, 13, 14, 4, 0}) {
    for (const QSize size :
         {QSize(480, 260), QSize(900, 330), QSize(1200, 560), QSize(1600, 900), QSize(700, 1400)}) {
      QTest::addRow("record %d at %dx%d", line, size.width(), size.height()) << line << size;
    }
  }
}

// Each decade's label whole (demo records 12 to 14 once read "..." at every
// label), as many as the plot's height has room for, the minor steps lines of
// their own.
void ChartToolsTest::logarithmicLabelsReadWholeAtEverySize() {
  QFETCH(int, line);
  QFETCH(QSize, size);
  auto owned = std::make_unique<PreviewChart>(
      line > 0 ? DemoRecord(line) : BuiltRecord(korvan::testing::DensitiesDownToZero()), line);
  PreviewChart& chart = *owned;
  QChartView view(owned.release());  // the view owns its chart
  chart.SetLogScale(true);
  QVERIFY(chart.logScale());
  view.resize(size);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  QTRY_VERIFY(chart.plotArea().height() > 0);
  const QStringList texts = ShownTexts(view);
  for (const QString& text : texts) {
    QVERIFY2(!text.endsWith(QStringLiteral("...")), qPrintable(texts.join(QLatin1Char('|'))));
  }
  int shown = 0;
  for (const QString& label : chart.valueLabels()) {
    QVERIFY2(!label.isEmpty(), "a blank label");
    if (texts.contains(label)) ++shown;
  }
  QVERIFY2(shown >= 2, qPrintable(texts.join(QLatin1Char('|'))));
  QCOMPARE(shown, chart.valueLabels().size());
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ChartToolsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_chart_tools.moc"
