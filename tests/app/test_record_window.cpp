// The record window as an engineer meets it, opened from the main window with
// scripted dialogs: its title and the main window's Window menu; Esc and
// Ctrl+W close it; a zoom reads the shown range again down to single events;
// the events table sorted by any column, filtered by the threshold and the
// shown range, its rows copied as text a spreadsheet types in any locale, its
// selection marked on the chart and a point clicked selecting its row; the
// chart saved as PNG, SVG and PDF or copied; the logarithmic value axis, the
// threshold and the statistics of the shown range; the keyboard.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include "app/dialogs.hpp"
#include "app/list_box.hpp"
#include "app/record_window.hpp"
#include "app/sdi_main.hpp"
#include "app/typed_input.hpp"
#include "export/statistics/threshold_rule.hpp"
#include "export/views/record_entries.hpp"
#include "export/views/record_series.hpp"
#include "gui_test_main.hpp"
#include "scripted_dialogs.hpp"
#include "tests/support/hang_limit.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::EntryRange;
using korvan::EventRow;
using korvan::RecordSeries;
using korvan::RowOrder;
using korvan::app::ChartFormat;
using korvan::app::ChartPicture;
using korvan::app::MessageIcon;
using korvan::app::RecordWindow;
using korvan::app::TListBox;
using korvan::app::TSDIAppForm;
using korvan::app::test::ReadFile;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::ShownMessage;
using korvan::app::test::WaitForOperationEnd;
using korvan::app::test::WriteFile;
using korvan::chart::SeriesRole;
using korvan::testing::kHangMs;
using Bytes = std::vector<std::uint8_t>;

namespace {

// List lines of the demo recording.
constexpr int kEirp = 4;  // EMI_EIRP in W, over five decades
constexpr int kRfDecibels = 1;
constexpr int kHbm = 12;

// One EMI_EF record (dBµV/m, limit 147) of `n` events, one a second from
// 08:00:00 on 14/03/2025 on: peak and average readings from a pseudo-random
// walk, now and then an overflow.
Bytes LongRecording(std::uint32_t n) {
  korvan::build::Record r(7);
  r.Levels(1269, 769).Options(1).Date(0x14, 0x03, 0x45);
  std::vector<int> peak;
  std::vector<int> average;
  peak.reserve(n);
  average.reserve(n);
  std::uint32_t x = 2024;
  int walk = 1150;
  for (std::uint32_t i = 0; i < n; ++i) {
    x = x * 1103515245U + 12345U;
    walk = std::clamp(walk + static_cast<int>((x >> 16) % 21) - 10, 1000, 1380);
    peak.push_back(i % 997 == 500 ? 1500 : walk);
    average.push_back(walk - 40 - static_cast<int>((x >> 8) % 20));
  }
  korvan::testing::AddEntries(r, 8 * 3600, 1, peak, average);
  korvan::build::Recording file;
  file.Add(r);
  return file.bytes();
}

// The series of a record read as the window reads it, and every entry of it.
struct Reference {
  RecordSeries whole;
  std::unique_ptr<korvan::MemoryInput> input;
  std::unique_ptr<korvan::RecordEntries> entries;
};

Reference ReferenceOf(const Bytes& bytes, const korvan::ListedRecord& record) {
  Reference r;
  r.input = std::make_unique<korvan::MemoryInput>(bytes);
  korvan::NoProgress quiet;
  r.whole = korvan::ReadRecordSeries(*r.input, record, RecordWindow::kWidth, quiet);
  r.entries = std::make_unique<korvan::RecordEntries>(*r.input, record, r.whole);
  return r;
}

// An RF record on its dBm scale (reading r is (r − 1300) / 10 dBm, above 1300
// an overflow at the 0 dBm limit), dated 14 March 2025: events at the seconds
// from that midnight given, each peak reading with an average of -5 dBm.
Bytes DbmRecording(const std::vector<std::pair<int, int>>& events) {
  korvan::build::Record r(10);
  r.Levels(1100, 1000).Options(2).Attenuation(0).Date(0x14, 0x03, 0x45);
  for (const auto& [reading, seconds] : events) {
    const int t = seconds % 86400;
    r.AddEntry({static_cast<std::int16_t>(reading), korvan::testing::Bcd(t % 60),
                korvan::testing::Bcd(t / 60 % 60), korvan::testing::Bcd(t / 3600), 1250, 0});
  }
  korvan::build::Recording file;
  file.Add(r);
  return file.bytes();
}

constexpr int H(int hours, int minutes = 0, int seconds = 0) {
  return hours * 3600 + minutes * 60 + seconds;
}

// Types into a line edit as a user does, and ends it with Return.
void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

class RecordWindowTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void titleWindowMenuAndSize();
  void escapeAndCtrlWCloseTheWindow();
  void escapeEndsADragFirst();
  void zoomShowsTheEventsOfTheShownRange();
  void tableSortsByAnyColumnLargestFirst();
  void tableFiltersByThresholdAndShownRange();
  void aTableOfMoreRowsThanItsViewHolds();
  void copyPutsTheRowsAsTypedText();
  void copiedRowsAreTypedCellsInLibreOffice_data();
  void copiedRowsAreTypedCellsInLibreOffice();
  void selectedRowsAreMarkedAndAClickSelectsItsRow();
  void savesTheChartInEachFormat();
  void copiesTheChartToTheClipboard();
  void logarithmicAxisFromTheMenu();
  void thresholdTypedCountsTheEventsAtOrAbove();
  void statisticsFollowTheShownRange();
  void fullStatisticsOfTheRecordAndTheShownRange();
  void fullStatisticsOfAZoomedLongRecord();
  void thresholdsAndShiftsAreRememberedForTheNextWindow();
  void thresholdsAreReadAsTheLocaleWritesNumbers_data();
  void thresholdsAreReadAsTheLocaleWritesNumbers();
  void keyboardReachesChartTableAndFilter();
  void commandsAndDialogsHaveMnemonics();

 private:
  // The record window of list line `line` of the recording at `path`, shown and active.
  RecordWindow* Open(const QString& path, int line) {
    if (window_->State() == korvan::app::WindowState::Listed) {
      window_->findChild<QAction*>(QStringLiteral("FileClose1"))->trigger();
    }
    dialogs_->openAnswers.push_back(path);
    window_->findChild<QAction*>(QStringLiteral("FileOpen1"))->trigger();
    if (!WaitForOperationEnd(*window_)) return nullptr;
    window_->findChild<TListBox*>(QStringLiteral("ListBox1"))->setCurrentRow(line - 1);
    const qsizetype before = Windows().size();
    window_->findChild<QAction*>(QStringLiteral("FilePreview1"))->trigger();
    if (!WaitForOperationEnd(*window_)) return nullptr;
    const auto windows = Windows();
    if (windows.size() != before + 1) return nullptr;
    RecordWindow* shown = windows.last();
    // Active as the application sees it, which can come a little after its window.
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == shown; }, kHangMs)) {
      return nullptr;
    }
    return shown;
  }
  RecordWindow* Demo(int line) {
    return Open(WriteFile(dir_->filePath(QStringLiteral("demo.esd")), demo_), line);
  }
  RecordWindow* Long(std::uint32_t events) {
    long_ = LongRecording(events);
    return Open(WriteFile(dir_->filePath(QStringLiteral("long.esd")), long_), 1);
  }
  // Waits until the window reads nothing more in the background.
  static bool Settle(RecordWindow* window) {
    return QTest::qWaitFor([window] { return !window->Reading(); },
                           korvan::app::test::kOperationTimeoutMs);
  }
  QList<RecordWindow*> Windows() const { return window_->findChildren<RecordWindow*>(); }
  static QAction* Action(QWidget* window, const char* name) {
    return window->findChild<QAction*>(QLatin1String(name));
  }
  // Sorts the table by a click on a column's header.
  static void ClickHeader(RecordWindow* window, int column) {
    QHeaderView* header = window->Table()->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  }
  // The entries of the table's first rows.
  static std::vector<std::uint32_t> FirstEntries(RecordWindow* window, std::uint64_t rows) {
    std::vector<std::uint32_t> entries;
    for (std::uint64_t r = 0; r < rows && r < window->Events()->rows().size(); ++r) {
      const auto entry = window->Events()->EntryOfRow(r);
      entries.push_back(entry ? *entry : UINT32_MAX);
    }
    return entries;
  }

  Bytes demo_ = korvan::build::DemoRecording();
  Bytes long_;
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<TSDIAppForm> window_;
};

void RecordWindowTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  dialogs_ = std::make_unique<ScriptedDialogs>();
  window_ = std::make_unique<TSDIAppForm>(*dialogs_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get(), kHangMs));
}

void RecordWindowTest::cleanup() {
  QLocale::setDefault(QLocale::system());
  // A threshold typed in one test's window is no other's.
  korvan::app::test::ForgetRememberedPlaces();
  window_.reset();
  dialogs_.reset();
  dir_.reset();
}

void RecordWindowTest::titleWindowMenuAndSize() {
  RecordWindow* eirp = Demo(kEirp);
  QVERIFY(eirp != nullptr);
  QCOMPARE(eirp->windowTitle(), QString::fromUtf8("demo.esd — 00004 EMI_EIRP"));
  QVERIFY(eirp->minimumSize() != eirp->maximumSize());  // resizable
  QCOMPARE(eirp->parentWidget(), window_.get());        // a child: above the main window
  RecordWindow* hbm = Demo(kHbm);
  QVERIFY(hbm != nullptr);
  QCOMPARE(hbm->windowTitle(), QString::fromUtf8("demo.esd — 00012 ESD_HBM"));

  // The main window's Window menu lists them; an entry brings its window to the front.
  auto* menu = window_->findChild<QMenu*>(QStringLiteral("Window1"));
  QVERIFY(menu != nullptr);
  QCOMPARE(window_->menuBar()->actions().at(1), menu->menuAction());
  emit menu->aboutToShow();
  QStringList entries;
  for (const QAction* entry : menu->actions()) entries.append(entry->text());
  QCOMPARE(entries, (QStringList{QString::fromUtf8("&1 demo.esd — 00004 EMI_EIRP"),
                                 QString::fromUtf8("&2 demo.esd — 00012 ESD_HBM")}));
  menu->actions().at(0)->trigger();
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), eirp, kHangMs);

  // Closed, they leave the menu; resized, the chart and the table share the room.
  eirp->resize(1400, 900);
  QTRY_VERIFY_WITH_TIMEOUT(eirp->View()->height() > 300 && eirp->Table()->height() > 150, kHangMs);
  eirp->close();
  hbm->close();
  QTRY_VERIFY_WITH_TIMEOUT(Windows().isEmpty(), kHangMs);
  emit menu->aboutToShow();
  QCOMPARE(menu->actions().size(), 1);
  QVERIFY(!menu->actions().at(0)->isEnabled());
}

void RecordWindowTest::escapeAndCtrlWCloseTheWindow() {
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    RecordWindow* window = Demo(kHbm);
    QVERIFY(window != nullptr);
    QTest::keySequence(window, keys);
    QTRY_VERIFY2_WITH_TIMEOUT(Windows().isEmpty(), qPrintable(keys.toString()), kHangMs);
    QVERIFY(window_->isVisible());  // the main window stays
  }
  // Also with the table focused.
  RecordWindow* window = Demo(kHbm);
  QVERIFY(window != nullptr);
  window->Table()->setFocus();
  QTest::keyClick(window->Table(), Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(Windows().isEmpty(), kHangMs);
}

void RecordWindowTest::escapeEndsADragFirst() {
  RecordWindow* window = Demo(kHbm);
  QVERIFY(window != nullptr);
  QWidget* viewport = window->View()->viewport();
  const QPoint from = viewport->rect().center();
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(viewport, from + QPoint(60, 40));
  QTest::keyClick(window->View(), Qt::Key_Escape);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 40));
  QVERIFY(!window->Chart()->zoomed());
  QCOMPARE(Windows().size(), 1);
  // The next Esc closes it.
  QTest::keyClick(window->View(), Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(Windows().isEmpty(), kHangMs);
}

// A record of a million events, drawn reduced; zoomed to 50 events, the chart
// shows those 50 events with their exact values and times, and the statistics
// are theirs, exactly; zoomed out, the whole record's reduction again.
void RecordWindowTest::zoomShowsTheEventsOfTheShownRange() {
  constexpr std::uint32_t kEvents = 1'000'000;
  RecordWindow* window = Long(kEvents);
  QVERIFY(window != nullptr);
  korvan::chart::PreviewChart* chart = window->Chart();
  QVERIFY(!chart->record().columns.empty());  // reduced
  // Events 500,001 to 500,050: their seconds from 08:00:00 on the first day.
  const double first = 8 * 3600 + 500'000;
  chart->ShowTimes({first - 0.4, first + 49.4});
  QVERIFY(Settle(window));
  QVERIFY(chart->detail() != nullptr);
  QCOMPARE(chart->detail()->read, (EntryRange{500'000, 500'050}));

  const Reference reference = ReferenceOf(long_, {512, 1, 1});
  for (QAbstractSeries* s : chart->series()) {
    const auto* described = chart->Described(s);
    if (described == nullptr || described->role != SeriesRole::Line) continue;
    std::vector<std::uint32_t> shown;
    for (const auto& p : described->points) {
      if (p.event.seconds < first - 0.4 || p.event.seconds > first + 49.4) continue;
      shown.push_back(p.event.eventNumber);
      const std::optional<EventRow> row = reference.entries->At(p.event.eventNumber - 1);
      QVERIFY(row.has_value());
      QCOMPARE(p.event.seconds, static_cast<double>(row->time.seconds));
      QCOMPARE(p.event.value.state, row->values[p.column].state);
      QCOMPARE(p.event.value.value, row->values[p.column].value);
    }
    std::vector<std::uint32_t> expected(50);
    std::iota(expected.begin(), expected.end(), 500'001U);
    QCOMPARE(shown, expected);
  }
  // Their statistics, of exactly these events.
  QVERIFY2(window->Statistics().startsWith(
               QStringLiteral("Shown: events 500,001 to 500,050 (2025-03-20 02:53:20 to "
                              "2025-03-20 02:54:09). Peak: lowest ")),
           qPrintable(window->Statistics()));
  QVERIFY(!window->Statistics().contains(QStringLiteral("pixel columns")));

  // Home: the whole record, reduced, again.
  QTest::keyClick(window, Qt::Key_Home);
  QVERIFY(Settle(window));
  QVERIFY(chart->detail() == nullptr);
  QVERIFY2(window->Statistics().startsWith(QStringLiteral("Shown: events 1 to 1,000,000")),
           qPrintable(window->Statistics()));
}

// A click on a value's header sorts the largest first, the next the smallest;
// equal values stay in event order. The events' order by the time's header.
void RecordWindowTest::tableSortsByAnyColumnLargestFirst() {
  constexpr std::uint32_t kEvents = 30'000;
  RecordWindow* window = Long(kEvents);
  QVERIFY(window != nullptr);
  QCOMPARE(window->TableNote(), QStringLiteral("30,000 events"));
  QCOMPARE(window->Events()->Titles(),
           (QStringList{QStringLiteral("Event"), QStringLiteral("Time"),
                        QString::fromUtf8("Peak (dBµV/m)"), QStringLiteral("Peak state"),
                        QString::fromUtf8("Average (dBµV/m)"), QStringLiteral("Average state")}));
  const Reference reference = ReferenceOf(long_, {512, 1, 1});
  std::vector<EventRow> all;
  for (std::uint32_t i = 0; i < kEvents; ++i) all.push_back(*reference.entries->At(i));
  const auto sorted = [&](std::size_t column, bool descending) {
    std::vector<EventRow> rows = all;
    std::stable_sort(rows.begin(), rows.end(), [&](const EventRow& a, const EventRow& b) {
      return descending
                 ? korvan::ValueBefore(b.values[column], a.values[column], RowOrder::Key::Value)
                 : korvan::ValueBefore(a.values[column], b.values[column], RowOrder::Key::Value);
    });
    std::vector<std::uint32_t> entries;
    for (std::size_t r = 0; r < 100; ++r) entries.push_back(rows[r].index);
    return entries;
  };

  ClickHeader(window, 2);  // the peak: largest first
  QVERIFY(Settle(window));
  QCOMPARE(window->Table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
  // Overflows above every number, then the largest numbers.
  QVERIFY(Settle(window) && !FirstEntries(window, 100).empty());
  QTRY_COMPARE_WITH_TIMEOUT(FirstEntries(window, 100), sorted(0, true), kHangMs);
  QCOMPARE(window->Table()->model()->index(0, 3).data().toString(), QStringLiteral("overflow"));
  ClickHeader(window, 2);  // then the smallest
  QVERIFY(Settle(window));
  QTRY_COMPARE_WITH_TIMEOUT(FirstEntries(window, 100), sorted(0, false), kHangMs);
  ClickHeader(window, 4);  // the average, largest first
  QVERIFY(Settle(window));
  QTRY_COMPARE_WITH_TIMEOUT(FirstEntries(window, 100), sorted(1, true), kHangMs);
  // Far down the table too: its rows are found when shown.
  window->Table()->scrollToBottom();
  QVERIFY(Settle(window));
  const std::uint64_t last = kEvents - 1;
  QTRY_VERIFY_WITH_TIMEOUT(window->Events()->EntryOfRow(last).has_value(), kHangMs);
  const EventRow bottom = *window->Events()->EventOfRow(last);
  for (const EventRow& row : all) {
    QVERIFY(!korvan::ValueBefore(row.values[1], bottom.values[1], RowOrder::Key::Value));
  }
  ClickHeader(window, 1);  // the times: the events' order
  QVERIFY(Settle(window));
  QCOMPARE(FirstEntries(window, 3), (std::vector<std::uint32_t>{0, 1, 2}));
  QCOMPARE(window->Table()->model()->index(2, 1).data().toString(),
           QStringLiteral("2025-03-14 08:00:02"));
}

void RecordWindowTest::aTableOfMoreRowsThanItsViewHolds() {
  // Past a million events the table holds a window of them: its last row is
  // reached, and every row is selected and said so, as in a table of all.
  constexpr std::uint32_t kEvents = korvan::app::EventsTable::kWindowRows + 50'000;
  RecordWindow* window = Long(kEvents);
  QVERIFY(window != nullptr);
  QVERIFY(Settle(window));
  auto* table = qobject_cast<korvan::app::EventsTable*>(window->Table());
  QVERIFY(table != nullptr && table->windowed());
  QCOMPARE(table->model()->rowCount(), korvan::app::EventsTable::kWindowRows);
  QCOMPARE(table->RowsBar()->maximum(), static_cast<int>(kEvents) - table->RowsBar()->pageStep());
  table->setFocus();
  QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(table->currentIndex().data().toString(), QString::number(kEvents));
  QCOMPARE(table->currentIndex().sibling(table->currentIndex().row(), 1).data().toString(),
           QStringLiteral("2025-03-27 01:09:35"));
  QTest::keySequence(table, QKeySequence::SelectAll);
  QCOMPARE(window->TableNote(),
           QStringLiteral("1,098,576 events, 1,098,576 selected (the first 2,000 marked on the "
                          "chart)"));
  QCOMPARE(window->Chart()->marked().size(), std::size_t{2000});
  QCOMPARE(window->Chart()->marked().front().event.eventNumber, 1U);
}

void RecordWindowTest::tableFiltersByThresholdAndShownRange() {
  constexpr std::uint32_t kEvents = 30'000;
  RecordWindow* window = Long(kEvents);
  QVERIFY(window != nullptr);
  auto* above = window->findChild<QCheckBox*>(QStringLiteral("AboveOnly"));
  auto* shown = window->findChild<QCheckBox*>(QStringLiteral("ShownOnly"));
  QVERIFY(above != nullptr && shown != nullptr);
  const Reference reference = ReferenceOf(long_, {512, 1, 1});
  const auto expected = [&](double threshold, EntryRange range) {
    std::vector<std::uint32_t> entries;
    for (std::uint32_t i = range.first; i < range.end; ++i) {
      const EventRow row = *reference.entries->At(i);
      if (korvan::AtOrAbove(row.values[0], threshold) ||
          korvan::AtOrAbove(row.values[1], threshold)) {
        entries.push_back(i);
      }
    }
    return entries;
  };

  // Above the threshold: the events with a value above it.
  window->SetThresholdText(QStringLiteral("138"));
  above->click();
  QVERIFY(Settle(window));
  const std::vector<std::uint32_t> high = expected(138, {0, kEvents});
  QVERIFY(high.size() > 100 && high.size() < kEvents / 2);
  QCOMPARE(window->Events()->rows().size(), high.size());
  QCOMPARE(FirstEntries(window, 50), std::vector<std::uint32_t>(high.begin(), high.begin() + 50));
  QCOMPARE(window->TableNote(),
           QStringLiteral("%1 events").arg(QLocale(QLocale::English).toString(high.size())));

  // And in the shown time range, which follows the zoom.
  korvan::chart::PreviewChart* chart = window->Chart();
  chart->ShowTimes({8 * 3600 + 10'000, 8 * 3600 + 12'000});
  shown->click();
  QVERIFY(Settle(window));
  QCOMPARE(window->Events()->rows().range(), (EntryRange{10'000, 12'001}));
  const std::vector<std::uint32_t> both = expected(138, {10'000, 12'001});
  QCOMPARE(window->Events()->rows().size(), both.size());
  QCOMPARE(FirstEntries(window, both.size()), both);
  chart->PanBy(0.5, 0);
  QVERIFY(Settle(window));
  QCOMPARE(window->Events()->rows().range(), (EntryRange{11'000, 13'001}));

  // Filtered and sorted: the largest peaks of the range above the threshold.
  ClickHeader(window, 2);
  QVERIFY(Settle(window));
  QCOMPARE(window->Events()->rows().size(), expected(138, {11'000, 13'001}).size());
  QVERIFY(Settle(window));
  QTRY_VERIFY_WITH_TIMEOUT(window->Events()->EventOfRow(0).has_value(), kHangMs);
  const EventRow top = *window->Events()->EventOfRow(0);
  QVERIFY(top.index >= 11'000 && top.index < 13'001);
  above->click();
  shown->click();
  QVERIFY(Settle(window));
  QCOMPARE(window->Events()->rows().size(), std::uint64_t{kEvents});
}

// The rows selected, copied from the table: a title row, then the event, its
// date and time, each value with every digit and its state, tab-separated, the
// numbers as the user's locale writes them.
void RecordWindowTest::copyPutsTheRowsAsTypedText() {
  RecordWindow* window = Demo(kEirp);
  QVERIFY(window != nullptr);
  ClickHeader(window, 2);  // the largest peaks first
  QVERIFY(Settle(window));
  QTRY_VERIFY_WITH_TIMEOUT(window->Events()->EntryOfRow(2).has_value(), kHangMs);
  window->Table()->setFocus();
  window->Table()->selectionModel()->select(
      QItemSelection(window->Table()->model()->index(0, 0), window->Table()->model()->index(2, 5)),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QCOMPARE(window->TableNote(), QStringLiteral("4 events, 3 selected"));
  const QString titles =
      QStringLiteral("Event\tTime\tPeak (W)\tPeak state\tAverage (W)\tAverage state\n");
  // As the table shows them: SI-prefixed, the digits of the record's CSV
  // (%4.3f, to the thousandth), in the user's locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QCOMPARE(window->Events()->index(1, 4).data().toString(), QStringLiteral("228 mW"));
  QApplication::clipboard()->clear();
  QTest::keySequence(window->Table(), QKeySequence(Qt::CTRL | Qt::Key_C));
  QCOMPARE(QApplication::clipboard()->text(),
           titles + QStringLiteral("4\t2026-06-02 11:06:00\t719,65 W\t\t720 mW\t\n"
                                   "3\t2026-06-02 11:04:00\t7,196 W\t\t228 mW\t\n"
                                   "2\t2026-06-02 11:02:00\t2,276 W\t\t72 mW\t\n"));
  // With full precision: the tidy CSV's digits, the shortest text of each double.
  QTest::keySequence(window->Table(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  QCOMPARE(QApplication::clipboard()->text(),
           titles + QStringLiteral(
                        "4\t2026-06-02 11:06:00\t719,6498757057383\t\t0,7196498757058334\t\n"
                        "3\t2026-06-02 11:04:00\t7,196498757058032\t\t0,22757327250875595\t\n"
                        "2\t2026-06-02 11:02:00\t2,275732725087465\t\t0,07196498757058661\t\n"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  Action(window, "RecordCopyFull")->trigger();
  QCOMPARE(window->TableNote(), QStringLiteral("Copied 3 events"));
  QVERIFY(QApplication::clipboard()->text().contains(
      QStringLiteral("\n3\t2026-06-02 11:04:00\t7.196498757058032\t\t0.22757327250875595\t\n")));
  Action(window, "RecordCopyRows")->trigger();
  QVERIFY(QApplication::clipboard()->text().contains(
      QStringLiteral("\n3\t2026-06-02 11:04:00\t7.196 W\t\t228 mW\t\n")));

  // An overflow: the limit, and its state.
  RecordWindow* overflows = Long(3'000);
  QVERIFY(overflows != nullptr);
  ClickHeader(overflows, 2);  // the overflows first
  QVERIFY(Settle(overflows));
  QTRY_VERIFY_WITH_TIMEOUT(overflows->Events()->EntryOfRow(0).has_value(), kHangMs);
  overflows->Table()->setFocus();
  overflows->Table()->selectRow(0);
  QTest::keySequence(overflows->Table(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  QCOMPARE(QApplication::clipboard()->text().section(QLatin1Char('\n'), 1, 1),
           QStringLiteral("501\t2025-03-14 08:08:20\t147\toverflow\t%1\t")
               .arg(overflows->Events()->index(0, 4).data(Qt::ToolTipRole).toString()));

  // Without a calendar date: the time of day alone, as the workbook has it,
  // also past midnight (where the table shows the day after the first).
  korvan::build::Record undated(2);
  undated.Calibration(korvan::testing::kCalibrationCounts).Levels(3000, 2000);
  korvan::testing::AddEntries(undated, 23 * 3600 + 59 * 60 + 58, 4, {1500, 1800});
  korvan::build::Recording file;
  file.Add(undated);
  RecordWindow* hbm =
      Open(WriteFile(dir_->filePath(QStringLiteral("undated.esd")), file.bytes()), 1);
  QVERIFY(hbm != nullptr);
  QCOMPARE(hbm->Events()->index(1, 1).data().toString(), QStringLiteral("00:00:02 +1d"));
  hbm->Table()->setFocus();
  hbm->Table()->selectAll();
  QTest::keySequence(hbm->Table(), QKeySequence(Qt::CTRL | Qt::Key_C));
  const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
  QCOMPARE(lines.size(), 4);  // the titles, two events, the last line's end
  QCOMPARE(lines.at(0), QStringLiteral("Event\tTime\tValue (V)\tValue state"));
  QVERIFY2(lines.at(2).startsWith(QStringLiteral("2\t00:00:02\t")), qPrintable(lines.at(2)));
}

void RecordWindowTest::copiedRowsAreTypedCellsInLibreOffice_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("lang");
  QTest::addColumn<int>("language");  // LibreOffice's number for it
  QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                          << QStringLiteral("de_DE.UTF-8") << 1031;
  QTest::newRow("American") << QLocale(QLocale::English, QLocale::UnitedStates)
                            << QStringLiteral("en_US.UTF-8") << 1033;
}

// The copied text as a spreadsheet of the user's locale takes it in (the text
// import a paste goes through): every number a number, every date-time a
// date-time, the states text.
void RecordWindowTest::copiedRowsAreTypedCellsInLibreOffice() {
  QFETCH(QLocale, locale);
  QFETCH(QString, lang);
  QFETCH(int, language);
  if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
    QSKIP("LibreOffice is not installed");
  }
  RecordWindow* window = Demo(kEirp);
  QVERIFY(window != nullptr);
  window->Table()->setFocus();
  window->Table()->selectAll();
  QLocale::setDefault(locale);
  Action(window, "RecordCopyFull")->trigger();
  const QString text = QApplication::clipboard()->text();
  const QString pasted = dir_->filePath(QStringLiteral("pasted.txt"));
  QFile file(pasted);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
  file.close();
  const QTemporaryDir profile;
  QProcess office;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LANG"), lang);
  env.insert(QStringLiteral("LC_ALL"), lang);
  office.setProcessEnvironment(env);
  office.setStandardInputFile(QProcess::nullDevice());
  office.start(
      QStringLiteral("soffice"),
      {QStringLiteral("-env:UserInstallation=") +
           QUrl::fromLocalFile(profile.path()).toString(QUrl::FullyEncoded),
       QStringLiteral("--headless"),
       QStringLiteral("--infilter=Text - txt - csv (StarCalc):9,34,76,1,,%1").arg(language),
       QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"),
       dir_->path(), pasted});
  if (!office.waitForFinished(korvan::app::test::kOperationTimeoutMs)) {
    office.kill();
    office.waitForFinished();
    QFAIL("LibreOffice did not end");
  }
  QCOMPARE(office.exitCode(), 0);
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"),
              {QStringLiteral("-p"), dir_->filePath(QStringLiteral("pasted.xlsx")),
               QStringLiteral("xl/worksheets/sheet1.xml")});
  QVERIFY(unzip.waitForFinished(kHangMs));
  const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
  // A cell's value, and whether it is a number (no t="s" text).
  const auto cell = [&](const QString& name) {
    const QRegularExpression re(
        QStringLiteral("<c r=\"%1\"([^>]*)>(?:<f>[^<]*</f>)?<v>([^<]*)</v>").arg(name));
    const QRegularExpressionMatch m = re.match(sheet);
    return m.hasMatch()
               ? std::pair(!m.captured(1).contains(QStringLiteral("t=\"s\"")), m.captured(2))
               : std::pair(false, QString());
  };
  // Row 5 is event 4: 719.6498757057383 W at 11:06 on 2 June 2026 (day 46175 of a spreadsheet).
  QCOMPARE(cell(QStringLiteral("A5")), std::pair(true, QStringLiteral("4")));
  const auto [dateIsNumber, date] = cell(QStringLiteral("B5"));
  QVERIFY2(dateIsNumber && std::abs(date.toDouble() - (46175 + 11.1 / 24)) < 1e-6,
           qPrintable(date));
  const auto [peakIsNumber, peak] = cell(QStringLiteral("C5"));
  // (A workbook of LibreOffice's keeps 15 digits of it.)
  QVERIFY2(peakIsNumber && std::abs(peak.toDouble() / 719.6498757057383 - 1) < 1e-14,
           qPrintable(peak));
  const auto [averageIsNumber, average] = cell(QStringLiteral("E2"));
  QVERIFY2(averageIsNumber && std::abs(average.toDouble() / 0.0046464498567378295 - 1) < 1e-14,
           qPrintable(average));
}

// Rows selected in the table are marked on the chart; a click on a point of
// the chart selects its event's row.
void RecordWindowTest::selectedRowsAreMarkedAndAClickSelectsItsRow() {
  RecordWindow* window = Demo(kEirp);
  QVERIFY(window != nullptr);
  ClickHeader(window, 2);
  QVERIFY(Settle(window));
  QTRY_VERIFY_WITH_TIMEOUT(window->Events()->EntryOfRow(3).has_value(), kHangMs);
  QItemSelection rows;
  for (int row : {0, 2, 3}) {
    rows.select(window->Table()->model()->index(row, 0), window->Table()->model()->index(row, 5));
  }
  window->Table()->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
  // The largest peaks: events 4, 2 and 1, marked where their peaks are drawn.
  std::vector<std::uint32_t> marked;
  for (const auto& p : window->Chart()->marked()) {
    marked.push_back(p.event.eventNumber);
    QCOMPARE(p.column, std::size_t{0});
  }
  QCOMPARE(marked, (std::vector<std::uint32_t>{1, 2, 4}));

  // A click on event 3's average selects its row.
  window->Table()->clearSelection();
  QVERIFY(window->Chart()->marked().empty());
  korvan::chart::PreviewChart* chart = window->Chart();
  QPointF at;
  for (QAbstractSeries* s : chart->series()) {
    const auto* d = chart->Described(s);
    if (d == nullptr || d->role != SeriesRole::Line || d->column != 1) continue;
    for (std::size_t i = 0; i < d->points.size(); ++i) {
      if (d->points[i].event.eventNumber == 3) {
        at = chart->PositionOf(
            chart->ValueOfPoint(static_cast<QXYSeries*>(s)->at(static_cast<int>(i))));
      }
    }
  }
  const QPoint click = window->View()->mapFromScene(chart->mapToScene(at));
  QTest::mouseClick(window->View()->viewport(), Qt::LeftButton, {}, click);
  QVERIFY(Settle(window));
  const QModelIndexList selected = window->Table()->selectionModel()->selectedRows();
  QCOMPARE(selected.size(), 1);
  QCOMPARE(selected[0].row(), 1);  // by the peak, event 3 is second
  QCOMPARE(window->Table()->model()->index(1, 0).data().toString(), QStringLiteral("3"));
  QVERIFY(!window->Chart()->zoomed());  // a click, not a zoom
}

void RecordWindowTest::savesTheChartInEachFormat() {
  RecordWindow* window = Demo(kEirp);
  QVERIFY(window != nullptr);
  window->SetThresholdText(QStringLiteral("5"));
  const QString png = dir_->filePath(QStringLiteral("chart.png"));
  const QString svg = dir_->filePath(QStringLiteral("chart.svg"));
  const QString pdf = dir_->filePath(QStringLiteral("chart.pdf"));
  dialogs_->chartAnswers = {ChartPicture{png, ChartFormat::Png, {2400, 1350}, 300},
                            ChartPicture{svg, ChartFormat::Svg, {1600, 900}, 96},
                            ChartPicture{pdf, ChartFormat::Pdf, {1800, 1200}, 150}, std::nullopt};
  for (int i = 0; i < 3; ++i) QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_S));
  // The first question proposes the record's name; the next start with the last choice.
  QCOMPARE(dialogs_->proposedCharts.size(), std::size_t{3});
  QCOMPARE(dialogs_->proposedCharts[0].path, QStringLiteral("00004_EMI_EIRP.png"));
  QCOMPARE(dialogs_->proposedCharts[1].path, png);
  QCOMPARE(dialogs_->proposedCharts[1].dpi, 300);
  QVERIFY(dialogs_->messages.empty());
  const QString title = window->PictureTitle();
  QCOMPARE(title, QString::fromUtf8("demo.esd — 00004 EMI_EIRP — EMI Sensor; EIRP mode; Values in "
                                    "W; Distance=3.00m; Record Interval=0120 sec; Averaging "
                                    "Time=030 sec; Threshold 5 W"));

  // PNG: the size and the resolution asked for.
  QImage image;
  QVERIFY(image.load(png, "PNG"));
  QCOMPARE(image.size(), QSize(2400, 1350));
  QCOMPARE(std::lround(image.dotsPerMeterX() * 0.0254), 300L);
  // SVG: vectors, the size asked for, the title kept.
  QSvgRenderer drawing(svg);
  QVERIFY(drawing.isValid());
  QCOMPARE(drawing.viewBoxF(), QRectF(0, 0, 1600, 900));
  const QByteArray svgText = ReadFile(svg);
  QVERIFY(svgText.contains("<title>") && svgText.contains(title.toHtmlEscaped().toUtf8()));
  QVERIFY(svgText.contains("<path") || svgText.contains("<polyline"));
  // PDF: a page of 1800 × 1200 points at 150 dpi, 12 × 8 inches (864 × 576 points).
  const QByteArray document = ReadFile(pdf);
  QVERIFY(document.startsWith("%PDF-"));
  QVERIFY2(document.contains("/MediaBox [0 0 864.000000 576.000000]"),
           document.left(2000).constData());

  // Cancelled: nothing written, no message.
  QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_S));
  QVERIFY(dialogs_->messages.empty());
  // A folder that is not there: the write error, then the file and the reason.
  const QString missing = dir_->filePath(QStringLiteral("missing/chart.pdf"));
  dialogs_->chartAnswers = {ChartPicture{missing, ChartFormat::Pdf, {800, 600}, 96}};
  Action(window, "RecordSaveChart")->trigger();
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("Error File Write\n%1: No such file or directory").arg(missing),
                MessageIcon::Error}}));
}

void RecordWindowTest::copiesTheChartToTheClipboard() {
  RecordWindow* window = Demo(kHbm);
  QVERIFY(window != nullptr);
  QApplication::clipboard()->clear();
  window->View()->setFocus();
  QTest::keySequence(window->View(), QKeySequence(Qt::CTRL | Qt::Key_C));
  const QImage copied = QApplication::clipboard()->image();
  QCOMPARE(copied.size(), window->View()->size() * window->View()->devicePixelRatioF());
  // The chart, not a blank: its stems' colours are in it.
  bool blue = false;
  for (int y = 0; y < copied.height() && !blue; y += 2) {
    for (int x = 0; x < copied.width() && !blue; x += 2) {
      const QColor c = copied.pixelColor(x, y);
      blue = c.blue() > 150 && c.red() < 80;
    }
  }
  QVERIFY(blue);
}

void RecordWindowTest::logarithmicAxisFromTheMenu() {
  RecordWindow* window = Demo(kEirp);
  QVERIFY(window != nullptr);
  QAction* log = Action(window, "RecordLogScale");
  // On at first: the values span more than three decades.
  QVERIFY(log->isEnabled());
  QVERIFY(log->isChecked());
  QVERIFY(window->Chart()->logScale());
  // Decades with their prefixes, however many the axis has room for once the
  // window has its size (labelled again at each height it passes through).
  const auto decadesShown = [window] {
    return window->Chart()->valueLabels().filter(QRegularExpression(QStringLiteral(".")));
  };
  QTRY_VERIFY2_WITH_TIMEOUT(
      decadesShown().contains(QStringLiteral("1 W")) && decadesShown().size() >= 3,
      qPrintable(decadesShown().join(QLatin1Char('|'))), kHangMs);
  const QStringList decades = decadesShown();
  for (const QString& label : decades) {
    QVERIFY2(QRegularExpression(QStringLiteral("^(1|10|100) [mk]?W$")).match(label).hasMatch(),
             qPrintable(label));
  }
  QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_L));
  QVERIFY(!log->isChecked());
  QVERIFY(!window->Chart()->logScale());
  window->close();
  QTRY_VERIFY_WITH_TIMEOUT(Windows().isEmpty(), kHangMs);

  // Decibels: no logarithmic axis to switch on.
  window = Demo(kRfDecibels);
  QVERIFY(window != nullptr);
  log = Action(window, "RecordLogScale");
  QVERIFY(!log->isEnabled());
  QVERIFY(!log->isChecked());
  QVERIFY(log->toolTip().contains(QStringLiteral("decibels")));
}

void RecordWindowTest::thresholdTypedCountsTheEventsAtOrAbove() {
  RecordWindow* window = Demo(kEirp);
  QVERIFY(window != nullptr);
  auto* edit = window->findChild<QLineEdit*>(QStringLiteral("RecordThreshold"));
  QVERIFY(edit != nullptr);
  QVERIFY(window->ThresholdCount().isEmpty());
  const auto type = [&](const QLocale& locale, const QString& text) {
    QLocale::setDefault(locale);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  };
  const QLocale german(QLocale::German, QLocale::Germany);
  const QLocale american(QLocale::English, QLocale::UnitedStates);
  // Peak 0.46, 2.3, 7.2 and 720 W; average 0.0046, 0.072, 0.23 and 0.72 W.
  // As the user's locale writes numbers.
  struct Typed {
    QLocale locale;
    QString text;
    std::optional<double> threshold;  // nothing: refused, the line kept
    QString count;
  };
  const Typed cases[] = {
      {german, QStringLiteral("0,5"), 0.5,
       QStringLiteral("At or above the threshold 500 mW: Peak 3 events, Average 1 event")},
      // A thousand, not 1.
      {american, QStringLiteral("1,000"), 1000,
       QStringLiteral("At or above the threshold 1 kW: Peak 0 events, Average 0 events")},
      {american, QStringLiteral("1e-2"), 0.01,
       QStringLiteral("At or above the threshold 10 mW: Peak 4 events, Average 3 events")},
      {german, QStringLiteral("1.000,5"), 1000.5,
       QStringLiteral("At or above the threshold 1,0005 kW: Peak 0 events, Average 0 events")},
      // With an SI prefix and the unit, as the chart labels its values.
      {german, QStringLiteral("0,72 kW"), 720,
       QStringLiteral("At or above the threshold 720 W: Peak 0 events, Average 0 events")},
      // The average shown as 230 mW is a float a little below 0.23.
      {american, QStringLiteral("230 mW"), 0.23,
       QStringLiteral("At or above the threshold 230 mW: Peak 4 events, Average 1 event")},
      {american, QStringLiteral("0,5"), std::nullopt,
       QStringLiteral("\"0,5\" is no number and unit, such as 0.5 kW")},
      {american, QStringLiteral("ten"), std::nullopt,
       QStringLiteral("\"ten\" is no number and unit, such as 0.5 kW")},
      {american, QStringLiteral("2 V/m"), std::nullopt,
       QStringLiteral("\"2 V/m\" is not in W, the unit of these values")},
  };
  std::optional<double> shown;
  for (const Typed& c : cases) {
    type(c.locale, c.text);
    if (c.threshold) shown = c.threshold;
    QCOMPARE(window->ThresholdCount(), c.count);
    QCOMPARE(window->Chart()->threshold(), shown);
  }
  // Emptied (as its clear button does): no line, no count.
  edit->clear();
  QVERIFY(!window->Chart()->threshold().has_value());
  QVERIFY(window->ThresholdCount().isEmpty());

  // A long record zoomed in: the count of the shown range, exactly.
  RecordWindow* long_window = Long(30'000);
  QVERIFY(long_window != nullptr);
  long_window->SetThresholdText(QStringLiteral("138"));
  long_window->Chart()->ShowTimes({8 * 3600 + 10'000, 8 * 3600 + 12'000});
  QVERIFY(Settle(long_window));
  const Reference reference = ReferenceOf(long_, {512, 1, 1});
  std::uint64_t peaks = 0;
  for (std::uint32_t i = 10'000; i <= 12'000; ++i) {
    peaks += korvan::AtOrAbove(reference.entries->At(i)->values[0], 138);
  }
  QVERIFY2(long_window->ThresholdCount().startsWith(
               QStringLiteral("At or above the threshold 138 dB\u00B5V/m: Peak %1 events, Average ")
                   .arg(QLocale(QLocale::English).toString(peaks))),
           qPrintable(long_window->ThresholdCount()));
}

void RecordWindowTest::statisticsFollowTheShownRange() {
  RecordWindow* window = Demo(kEirp);
  QVERIFY(window != nullptr);
  const QString whole = window->Statistics();
  // SI-prefixed in the record's unit, as the chart's labels are.
  QVERIFY2(whole.startsWith(QStringLiteral("Shown: events 1 to 4 (2026-06-02 11:00:00 to "
                                           "2026-06-02 11:06:00). Peak: lowest 464.645 mW, "
                                           "highest 719.65 W, mean 182.397 W; Average: lowest "
                                           "4.64645 mW, ")),
           qPrintable(whole));
  QVERIFY(window->StatisticsPanel()->isAncestorOf(
      window->findChild<QLabel*>(QStringLiteral("RecordStatistics"))));
  // Beside the events table only: the statistics tab has the shown range's column.
  QVERIFY(window->StatisticsPanel()->isVisible());
  window->Tabs()->setCurrentWidget(window->FullStatistics());
  QVERIFY(!window->StatisticsPanel()->isVisible());
  window->Tabs()->setCurrentIndex(0);
  QVERIFY(window->StatisticsPanel()->isVisible());
  // Events 2 and 3 alone, two and four minutes in.
  window->Chart()->ShowTimes({11 * 3600 + 100, 11 * 3600 + 260});
  QVERIFY2(window->Statistics().startsWith(
               QStringLiteral("Shown: events 2 to 3 (2026-06-02 11:02:00 to 2026-06-02 11:04:00)")),
           qPrintable(window->Statistics()));
  QTest::keyClick(window, Qt::Key_Home);
  QCOMPARE(window->Statistics(), whole);
}

// The full statistics of a small record worked out here: a threshold on the
// edge of a value and one at the overflow limit, shifts across midnight typed
// out of order; then of a range zoomed into, and of the whole again.
void RecordWindowTest::fullStatisticsOfTheRecordAndTheShownRange() {
  constexpr int kDay = 86400;
  // Peaks (dBm): -10, -5, 0 (the limit), an overflow, -2, -20, -1, -10.1.
  const Bytes bytes = DbmRecording({{1200, H(21, 59, 59)},
                                    {1250, H(22)},
                                    {1300, H(23, 30)},
                                    {1301, H(23, 59, 59)},
                                    {1280, kDay + H(0, 0, 1)},
                                    {1100, kDay + H(5, 59, 59)},
                                    {1290, kDay + H(6)},
                                    {1199, kDay + H(13, 59, 59)}});
  RecordWindow* window = Open(WriteFile(dir_->filePath(QStringLiteral("dbm.esd")), bytes), 1);
  QVERIFY(window != nullptr);
  korvan::app::StatisticsView* view = window->FullStatistics();
  window->Tabs()->setCurrentWidget(view);
  // A bare number is in the record's unit.
  Type(view->findChild<QLineEdit*>(QStringLiteral("StatisticsThresholds")),
       QStringLiteral("-10; 0 dBm"));
  Type(view->findChild<QLineEdit*>(QStringLiteral("StatisticsShifts")),
       QStringLiteral("22:00,6:00"));
  QVERIFY(Settle(window));
  QCOMPARE(view->findChild<QLineEdit*>(QStringLiteral("StatisticsShifts"))->text(),
           QStringLiteral("06:00, 22:00"));
  QVERIFY2(view->Note().isEmpty(), qPrintable(view->Note()));

  struct Cell {
    const char* section;
    const char* row;
    const char* record;
    const char* shown;  // of events 3 to 7, 23:00 to 06:30
  };
  const Cell cells[] = {
      {"Events", "Events", "8", "5"},
      {"Events", "First", "#1  2025-03-14 21:59:59", "#3  2025-03-14 23:30:00"},
      {"Events", "Last", "#8  2025-03-15 13:59:59", "#7  2025-03-15 06:00:00"},
      {"Events", "Span", "16:00:00", "06:30:00"},
      {"Peak (dBm)", "Numbers", "7", "4"},
      {"Peak (dBm)", "Overflows", "1", "1"},
      {"Peak (dBm)", "Least", "-20 dBm", "-20 dBm"},
      {"Peak (dBm)", "Least at", "#6  2025-03-15 05:59:59", "#6  2025-03-15 05:59:59"},
      // The overflow lies above every number, at its limit.
      {"Peak (dBm)", "Largest", ">0 dBm", ">0 dBm"},
      {"Peak (dBm)", "Largest at", "#4  2025-03-14 23:59:59", "#4  2025-03-14 23:59:59"},
      // (-10 - 5 + 0 - 2 - 20 - 1 - 10.1) / 7; of 0, -2, -20, -1: -23 / 4.
      {"Peak (dBm)", "Mean", "-6.87143 dBm", "-5.75 dBm"},
      // Between the 4th and 5th of eight (-5 and -2); the 3rd of five (-1).
      {"Peak (dBm)", "Median", "-3.5 dBm", "-1 dBm"},
      {"Peak (dBm)", "90th percentile", ">0 dBm", ">0 dBm"},
      // -10 itself, not -10.1 nor -20.
      {"Peak (dBm)", "At or above -10 dBm", "6", "4"},
      {"Peak (dBm)", "At or above 0 dBm", "2", "2"},
      {"Average (dBm)", "Numbers", "8", "5"},
      {"Average (dBm)", "At or above -10 dBm", "8", "5"},
      // The night shift of the 14th goes on past midnight.
      {"Per shift", "06:00–22:00", "3", "1"},
      {"Per shift", "22:00–06:00", "5", "4"},
      {"Per hour of the day", "23:00–00:00", "2", "2"},
      {"Per hour of the day", "21:00–22:00", "1", "0"},
  };
  // The whole record shown: its own statistics are the shown range's.
  for (const Cell& c : cells) {
    const QString section = QString::fromUtf8(c.section);
    const QString row = QString::fromUtf8(c.row);
    QCOMPARE(view->Cell(section, row, 1), QString::fromUtf8(c.record));
    QCOMPARE(view->Cell(section, row, 2), QString::fromUtf8(c.record));
  }
  window->Chart()->ShowTimes({H(23), kDay + H(6, 30)});
  QVERIFY(Settle(window));
  for (const Cell& c : cells) {
    const QString section = QString::fromUtf8(c.section);
    const QString row = QString::fromUtf8(c.row);
    QCOMPARE(view->Cell(section, row, 1), QString::fromUtf8(c.record));
    QCOMPARE(view->Cell(section, row, 2), QString::fromUtf8(c.shown));
  }
  QCOMPARE(view->Table()->headerItem()->text(2), QStringLiteral("Shown range"));
  QTest::keyClick(window->View(), Qt::Key_Home);
  QVERIFY(Settle(window));
  QCOMPARE(view->Cell(QStringLiteral("Events"), QStringLiteral("Events"), 2), QStringLiteral("8"));
}

// A zoom into a reduced record counts the range's own entries, with the
// record's event numbers and times.
void RecordWindowTest::fullStatisticsOfAZoomedLongRecord() {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  RecordWindow* window = Long(30'000);
  QVERIFY(window != nullptr);
  korvan::app::StatisticsView* view = window->FullStatistics();
  Type(view->findChild<QLineEdit*>(QStringLiteral("StatisticsThresholds")), QStringLiteral("138"));
  window->Chart()->ShowTimes({8 * 3600 + 10'000, 8 * 3600 + 12'000});
  QVERIFY(Settle(window));
  // Worked out from every entry of the range.
  const Reference reference = ReferenceOf(long_, {512, 1, 1});
  std::uint64_t above = 0;
  std::uint32_t largest = 0;
  double highest = -1e300;
  for (std::uint32_t i = 10'000; i <= 12'000; ++i) {
    const korvan::ColumnValue v = reference.entries->At(i)->values[0];
    const double rank = v.state == korvan::ColumnValue::State::Overflow ? 1e300 : v.value;
    above += v.state == korvan::ColumnValue::State::Overflow || v.value >= 138;
    if (rank > highest) {
      highest = rank;
      largest = i + 1;
    }
  }
  const QString peak = QString::fromUtf8("Peak (dBµV/m)");
  QCOMPARE(view->Cell(QStringLiteral("Events"), QStringLiteral("Events"), 2),
           QStringLiteral("2,001"));
  QCOMPARE(view->Cell(QStringLiteral("Events"), QStringLiteral("First"), 2),
           QStringLiteral("#10,001  2025-03-14 10:46:40"));
  QCOMPARE(view->Cell(peak, QString::fromUtf8("At or above 138 dBµV/m"), 2),
           QLocale(QLocale::English).toString(above));
  const QTime at = QTime(8, 0).addSecs(static_cast<int>(largest - 1));
  QCOMPARE(view->Cell(peak, QStringLiteral("Largest at"), 2),
           QStringLiteral("#%1  2025-03-14 %2")
               .arg(QLocale(QLocale::English).toString(largest), at.toString(u"HH:mm:ss")));
  QCOMPARE(view->Cell(QStringLiteral("Events"), QStringLiteral("Events"), 1),
           QStringLiteral("30,000"));
}

// The thresholds and shifts set in one record window, read in the user's
// locale, count in the next one too; what cannot be read changes nothing.
void RecordWindowTest::thresholdsAndShiftsAreRememberedForTheNextWindow() {
  const QLocale german(QLocale::German, QLocale::Germany);
  QLocale::setDefault(german);
  RecordWindow* eirp = Demo(kEirp);
  QVERIFY(eirp != nullptr);
  korvan::app::StatisticsView* view = eirp->FullStatistics();
  auto* thresholds = view->findChild<QLineEdit*>(QStringLiteral("StatisticsThresholds"));
  auto* shifts = view->findChild<QLineEdit*>(QStringLiteral("StatisticsShifts"));
  Type(thresholds, QStringLiteral("0,5; 2 V/m"));
  Type(shifts, QStringLiteral("14:00, 6:00"));
  QVERIFY(Settle(eirp));
  // Peaks 0.46, 2.3, 7.2 and 720 W: SI-prefixed as the chart labels them.
  QCOMPARE(view->Cell(QStringLiteral("Peak (W)"), QStringLiteral("At or above 500 mW"), 1),
           QStringLiteral("3"));
  QCOMPARE(view->Cell(QStringLiteral("Peak (W)"), QStringLiteral("Least"), 1),
           QStringLiteral("464,645 mW"));
  QCOMPARE(view->Cell(QStringLiteral("Peak (W)"), QStringLiteral("Largest"), 1),
           QStringLiteral("719,65 W"));
  QCOMPARE(view->Note(), QStringLiteral("2 V/m is not counted: the values are in W"));
  // Refused, and said; the thresholds counted stay.
  Type(thresholds, QStringLiteral("5 parsec"));
  QVERIFY2(
      view->Note().startsWith(QStringLiteral("\"5 parsec\": no record's values are in parsec")),
      qPrintable(view->Note()));
  QCOMPARE(view->options().thresholds.size(), 2U);
  eirp->close();

  // Another record, in another locale, of another unit.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  RecordWindow* hbm = Demo(kHbm);
  QVERIFY(hbm != nullptr);
  QVERIFY(Settle(hbm));
  view = hbm->FullStatistics();
  QCOMPARE(view->findChild<QLineEdit*>(QStringLiteral("StatisticsThresholds"))->text(),
           QStringLiteral("500 mW; 2 V/m"));
  QCOMPARE(view->findChild<QLineEdit*>(QStringLiteral("StatisticsShifts"))->text(),
           QStringLiteral("06:00, 14:00"));
  QCOMPARE(view->Note(), QStringLiteral("500 mW is not counted: the values are in V\n"
                                        "2 V/m is not counted: the values are in V"));
  QVERIFY(view->Cell(QStringLiteral("Per shift"), QStringLiteral("14:00–06:00"), 1) != QString());
}

void RecordWindowTest::thresholdsAreReadAsTheLocaleWritesNumbers_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("read");  // as remembered, "-" where refused
  QTest::newRow("a unit of each kind")
      << "en_US"
      << "100V; 2 V/m;1e-3W/m2; -30 dBm; 80dBuV"
      << QString::fromUtf8("100 V|2 V/m|0.001 W/m²|-30 dBm|80 dBµV");
  QTest::newRow("a bare number is in the record's unit") << "de_DE"
                                                         << "1,5; 2 V/m"
                                                         << "1.5 V|2 V/m";
  QTest::newRow("SI prefixes") << "de_DE"
                               << QString::fromUtf8("0,5 kV; 100 mV/m; 64,4 aW/m²; 12 mV")
                               << QString::fromUtf8("500 V|0.1 V/m|6.44e-17 W/m²|0.012 V");
  QTest::newRow("grouped thousands") << "de_DE"
                                     << "1.000,5 V"
                                     << "1000.5 V";
  QTest::newRow("American thousands") << "en_US"
                                      << "1,000 V"
                                      << "1000 V";
  QTest::newRow("blank pieces") << "en_US"
                                << " ; 5 V ;; "
                                << "5 V";
  QTest::newRow("nothing") << "en_US"
                           << ""
                           << "";
  QTest::newRow("a comma of another locale") << "en_US"
                                             << "0,5 V"
                                             << "-";
  QTest::newRow("no number") << "en_US"
                             << "V"
                             << "-";
  QTest::newRow("an unknown unit") << "en_US"
                                   << "5 parsec"
                                   << "-";
  QTest::newRow("an exponent without digits") << "en_US"
                                              << "1e V"
                                              << "-";
  QTest::newRow("too many") << "en_US" << QStringLiteral("1 V;").repeated(17) << "-";
}

void RecordWindowTest::thresholdsAreReadAsTheLocaleWritesNumbers() {
  QFETCH(QString, locale);
  QFETCH(QString, typed);
  QFETCH(QString, read);
  QString why;
  const auto thresholds = korvan::app::ReadTypedThresholds(typed, "V", &why, QLocale(locale));
  if (read == QLatin1String("-")) {
    QVERIFY(!thresholds);
    QVERIFY(!why.isEmpty());
    return;
  }
  QVERIFY2(thresholds, qPrintable(why));
  QStringList texts;
  for (const korvan::Threshold& t : *thresholds) texts.append(QString::fromStdString(t.Text()));
  QCOMPARE(texts.join(QLatin1Char('|')), read);
  // Shown again as the locale writes them, and read back the same.
  const QString shown = korvan::app::TypedThresholdsText(*thresholds, QLocale(locale));
  QCOMPARE(korvan::app::ReadTypedThresholds(shown, "V", nullptr, QLocale(locale)), thresholds);
}

// Tab goes from the chart to the table; Ctrl+Shift+F to the table's filter,
// Ctrl+F to its find.
void RecordWindowTest::keyboardReachesChartTableAndFilter() {
  RecordWindow* window = Demo(kEirp);
  QVERIFY(window != nullptr);
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window->View(), kHangMs);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window->Table(), kHangMs);
  QTest::keySequence(window->Table(), QKeySequence(Qt::CTRL | Qt::Key_F));
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                            static_cast<QWidget*>(window->FindBar()->Input()), kHangMs);
  // Esc closes the find, not the window, and the keyboard is the table's again.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QVERIFY(!window->FindBar()->isVisible());
  QVERIFY(window->isVisible());
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window->Table(), kHangMs);
  QTest::keySequence(window->Table(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  QTRY_COMPARE_WITH_TIMEOUT(
      QApplication::focusWidget(),
      static_cast<QWidget*>(window->findChild<QCheckBox*>(QStringLiteral("AboveOnly"))), kHangMs);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  QVERIFY(QApplication::focusWidget() == window->View() ||
          window->isAncestorOf(QApplication::focusWidget()));
  // Arrow keys in the table move its rows, not the chart.
  window->Table()->setFocus();
  QTest::keyClick(window->Table(), Qt::Key_Down);
  QVERIFY(!window->Chart()->zoomed());
}

// Every command of the record window and of its picture dialog has a mnemonic,
// each its own in its menu; so do the choices of Save All's question.
void RecordWindowTest::commandsAndDialogsHaveMnemonics() {
  RecordWindow* window = Demo(kEirp);
  QVERIFY(window != nullptr);
  for (QAction* menu : window->menuBar()->actions()) {
    QVERIFY2(menu->text().contains(QLatin1Char('&')), qPrintable(menu->text()));
    QString keys;
    for (const QAction* item : menu->menu()->actions()) {
      if (item->isSeparator()) continue;
      const qsizetype at = item->text().indexOf(QLatin1Char('&'));
      QVERIFY2(at >= 0, qPrintable(item->text()));
      const QChar key = item->text().at(at + 1).toLower();
      QVERIFY2(!keys.contains(key), qPrintable(item->text()));
      keys.append(key);
    }
  }
  // The real picture dialog: each field's label has its mnemonic.
  korvan::app::QtDialogs dialogs;
  QStringList labels;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
      if (label->buddy() != nullptr) labels.append(label->text());
    }
    dialog->reject();
  });
  QCOMPARE(dialogs.AskChartPicture(window, {}), std::nullopt);
  QCOMPARE(labels.size(), 4);
  for (const QString& label : labels) QVERIFY2(label.contains(QLatin1Char('&')), qPrintable(label));
  // Save All's choices.
  QString used;
  QCOMPARE(korvan::app::WithMnemonic(QStringLiteral("CSV files"), used),
           QStringLiteral("&CSV files"));
  QCOMPARE(korvan::app::WithMnemonic(QStringLiteral("Comma"), used), QStringLiteral("C&omma"));
  QCOMPARE(korvan::app::WithMnemonic(QStringLiteral("One tidy CSV"), used),
           QStringLiteral("One &tidy CSV"));
  QCOMPARE(korvan::app::WithMnemonic(QStringLiteral("&Tidy"), used), QStringLiteral("&Tidy"));
}

KORVAN_GUI_TEST_MAIN(RecordWindowTest)

#include "test_record_window.moc"
