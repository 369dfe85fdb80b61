// The record window's tools as an engineer uses them, opened from the main
// window with scripted dialogs: the cursors placed by a click and from a row,
// with what lies between them; go to an event and a time, a row selected
// brought into view, the zoom kept; the next and previous event at or above
// the threshold; back and forward through the views shown; the overview
// strip dragged; records of this recording and another laid over the chart;
// and room for the chart's plot on a small screen.
#include <cmath>
#include <cstdint>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/record_window.hpp"
#include "app/sdi_main.hpp"
#include "gui_test_main.hpp"
#include "scripted_dialogs.hpp"
#include "tests/support/hang_limit.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::app::GoToKind;
using korvan::app::MessageIcon;
using korvan::app::RecordWindow;
using korvan::app::TListBox;
using korvan::app::TSDIAppForm;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::WaitForOperationEnd;
using korvan::app::test::WriteFile;
using korvan::chart::PreviewChart;
using korvan::chart::Range;
using Bytes = std::vector<std::uint8_t>;
using korvan::testing::kHangMs;

namespace {

constexpr int kEsdMm = 13;    // ESD_MM: 5, 13, 65, 191 and 611 V a minute apart from 10:00:00
constexpr int kEmiField = 7;  // EMI_EF in V/m
constexpr int kEmiPower = 5;  // EMI_PD in W/m²

// One RF record in dBm (reading r is (r − 1300) / 10 dBm, above 1300 an
// overflow at the 0 dBm limit), dated 14 March 2025, an event a second from
// 08:00:00: readings `peaks` in turn, each average reading 1250.
Bytes RfRecording(const std::vector<int>& peaks, std::uint32_t events) {
  korvan::build::Record r(10);
  r.Levels(1100, 1000).Options(2).Attenuation(0).Date(0x14, 0x03, 0x45);
  std::vector<int> peak;
  std::vector<int> average;
  for (std::uint32_t i = 0; i < events; ++i) {
    peak.push_back(peaks[i % peaks.size()]);
    average.push_back(1250);
  }
  korvan::testing::AddEntries(r, 8 * 3600, 1, peak, average);
  korvan::build::Recording file;
  file.Add(r);
  return file.bytes();
}

// Long: readings of -30 dBm with one of -5 dBm every 997th event from the
// 501st, and an overflow every 4999th from the 2000th.
Bytes LongRf(std::uint32_t events) {
  korvan::build::Record r(10);
  r.Levels(1100, 1000).Options(2).Attenuation(0).Date(0x14, 0x03, 0x45);
  std::vector<int> peak;
  std::vector<int> average;
  for (std::uint32_t i = 0; i < events; ++i) {
    peak.push_back(i % 4999 == 1999 ? 1400 : i % 997 == 500 ? 1250 : 1000);
    average.push_back(990);
  }
  korvan::testing::AddEntries(r, 8 * 3600, 1, peak, average);
  korvan::build::Recording file;
  file.Add(r);
  return file.bytes();
}

// The chart's position of a time and value, in the view's viewport.
QPoint At(RecordWindow* window, double seconds, double value) {
  PreviewChart* chart = window->Chart();
  return window->View()->mapFromScene(chart->mapToScene(chart->PositionOf({seconds, value})));
}

}  // namespace

class RecordWindowToolsTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void cursorsByClickAndFromARow();
  void goToAnEventAndATimeKeepingTheZoom();
  void aRowSelectedIsBroughtIntoView();
  void nextAndPreviousAtOrAboveTheThreshold();
  void backAndForwardThroughTheViews();
  void overviewStripPansAndResizes();
  void recordsComparedOnOneTimeAxis();
  void chartKeepsItsRoomOnASmallScreen();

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
    const qsizetype before = window_->findChildren<RecordWindow*>().size();
    window_->findChild<QAction*>(QStringLiteral("FilePreview1"))->trigger();
    if (!WaitForOperationEnd(*window_)) return nullptr;
    const auto windows = window_->findChildren<RecordWindow*>();
    if (windows.size() != before + 1) return nullptr;
    RecordWindow* shown = windows.last();
    if (!QTest::qWaitForWindowExposed(shown, kHangMs)) return nullptr;
    return Settle(shown) ? shown : nullptr;
  }
  RecordWindow* Demo(int line) {
    return Open(WriteFile(dir_->filePath(QStringLiteral("demo.esd")), demo_), line);
  }
  RecordWindow* Recording(const char* name, const Bytes& bytes) {
    return Open(WriteFile(dir_->filePath(QLatin1String(name)), bytes), 1);
  }
  // Until the window reads nothing more in the background: its Settled signal.
  static bool Settle(RecordWindow* window) {
    while (window->Reading() || window->Comparing()) {
      QSignalSpy settled(window, &RecordWindow::Settled);
      if (!settled.wait(korvan::testing::kHangMs)) return false;
    }
    return true;
  }
  static QAction* Action(QWidget* window, const char* name) {
    return window->findChild<QAction*>(QLatin1String(name));
  }
  // Selects the row alone, as a click on it does.
  static void SelectRow(RecordWindow* window, int row) {
    QAbstractItemModel* model = window->Table()->model();
    window->Table()->selectionModel()->select(
        QItemSelection(model->index(row, 0), model->index(row, model->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // The event numbers of the selected rows.
  static QStringList SelectedEvents(RecordWindow* window) {
    QStringList events;
    for (const QModelIndex& row : window->Table()->selectionModel()->selectedRows()) {
      events.append(row.data().toString());
    }
    return events;
  }

  Bytes demo_ = korvan::build::DemoRecording();
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<TSDIAppForm> window_;
};

void RecordWindowToolsTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  dialogs_ = std::make_unique<ScriptedDialogs>();
  window_ = std::make_unique<TSDIAppForm>(*dialogs_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get(), kHangMs));
}

void RecordWindowToolsTest::cleanup() {
  QLocale::setDefault(QLocale::system());
  window_.reset();
  dialogs_.reset();
  dir_.reset();
}

// A click on an event's point puts cursor 1 there, a Shift+click cursor 2;
// the panel says where they stand, the time and value from the one to the
// other, and, counted in full, the events between them. Ctrl+K zooms to
// them; Ctrl+1 puts cursor 1 on the selected row's event; the time and
// value under the mouse are read out.
void RecordWindowToolsTest::cursorsByClickAndFromARow() {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  RecordWindow* window = Demo(kEsdMm);
  QVERIFY(window != nullptr);
  const auto& points = window->Chart()->record().series[0];
  QCOMPARE(points.size(), 5U);
  QWidget* viewport = window->View()->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, At(window, points[1].seconds, 13));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier,
                    At(window, points[4].seconds, 611));
  QVERIFY(Settle(window));
  QCOMPARE(window->Chart()->cursor(0)->event.eventNumber, 2U);
  QCOMPARE(window->Chart()->cursor(1)->event.eventNumber, 5U);
  QCOMPARE(window->Cursors()->Text(),
           QStringLiteral("1: event 2, 2025-03-14 10:01:01, value 13 V\n"
                          "2: event 5, 2025-03-14 10:04:04, value 611 V\n"
                          "From 1 to 2: 3 min 03 s, +598 V\n"
                          "Between them: 4 events, 2 to 5\n"
                          "Value: lowest 13 V, highest 611 V, mean 220 V, median 128 V"));
  // A click where no point is: the event nearest in time.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, At(window, points[2].seconds + 20, 400));
  QCOMPARE(window->Chart()->cursor(0)->event.eventNumber, 3U);
  QVERIFY(Settle(window));
  QVERIFY(window->Cursors()->Text().contains(QStringLiteral("Between them: 3 events, 3 to 5")));

  QVERIFY(Action(window, "RecordZoomToCursors")->isEnabled());
  QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_K));
  const Range shown = window->Chart()->timeView().shown();
  QVERIFY(shown.low < points[2].seconds && shown.low > points[1].seconds);
  QVERIFY(shown.high > points[4].seconds && shown.high < points[4].seconds + 60);

  // From a row of the table: its event.
  SelectRow(window, 0);
  QCOMPARE(SelectedEvents(window), QStringList{QStringLiteral("1")});
  QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_1));
  QCOMPARE(window->Chart()->cursor(0)->event.eventNumber, 1U);
  QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
  QVERIFY(!window->Chart()->cursor(0) && !window->Chart()->cursor(1));
  QVERIFY(!Action(window, "RecordZoomToCursors")->isEnabled());

  // The mouse over the plot: its time and value.
  window->Chart()->ResetZoom();
  // Sent to the view itself: with the main window beside it, the offscreen
  // platform would give a moved pointer to whichever window it finds first.
  const QPoint over = At(window, points[3].seconds, 100);
  QMouseEvent move(QEvent::MouseMove, over, viewport->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QVERIFY2(window->View()->Readout().startsWith(QStringLiteral("2025-03-14 10:03:0")),
           qPrintable(window->View()->Readout()));
  QVERIFY2(window->View()->Readout().endsWith(QStringLiteral(" V")),
           qPrintable(window->View()->Readout()));
  // Zoomed with the mouse still: what lies under it now, between the first
  // two events.
  const QString before = window->View()->Readout();
  window->Chart()->ShowTimes({points[0].seconds, points[1].seconds});
  const QString after = window->View()->Readout();
  QVERIFY2(after != before && (after.startsWith(QStringLiteral("2025-03-14 10:00:")) ||
                               after.startsWith(QStringLiteral("2025-03-14 10:01:0"))),
           qPrintable(after));
}

// Ctrl+G goes to an event by its number, Ctrl+Shift+G to a time: each shown
// in the times shown, their span kept, its row selected; numbers outside the
// record and texts that are no time are said so.
void RecordWindowToolsTest::goToAnEventAndATimeKeepingTheZoom() {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  RecordWindow* window = Recording("rf.esd", RfRecording({1000, 1100, 1200}, 20000));
  QVERIFY(window != nullptr);
  PreviewChart* chart = window->Chart();
  chart->ShowTimes({8 * 3600, 8 * 3600 + 100});
  QVERIFY(Settle(window));
  const double span = chart->timeView().shown().span();

  dialogs_->goToAnswers = {QStringLiteral("15,000")};
  QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_G));
  QVERIFY(Settle(window));
  QCOMPARE(dialogs_->goToKinds.back(), GoToKind::Event);
  const double event15000 = 8 * 3600 + 14999;
  QVERIFY(chart->timeView().shown().Contains(event15000));
  QCOMPARE(chart->timeView().shown().span(), span);
  QCOMPARE(SelectedEvents(window), QStringList{QStringLiteral("15000")});

  dialogs_->goToAnswers = {QStringLiteral("20001")};
  QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_G));
  QCOMPARE(dialogs_->messages.back().text,
           QStringLiteral("\"20001\" is no event of this record: its events are 1 to 20,000"));
  QCOMPARE(dialogs_->messages.back().icon, MessageIcon::Warning);
  QCOMPARE(dialogs_->goToProposals.back(), QStringLiteral("15000"));

  // 12:00 is event 14,401; shown in the middle of the times shown.
  dialogs_->goToAnswers = {QStringLiteral("2025-03-14 12:00")};
  QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
  QVERIFY(Settle(window));
  QCOMPARE(dialogs_->goToKinds.back(), GoToKind::Time);
  const Range shown = chart->timeView().shown();
  QCOMPARE(shown.low / 2 + shown.high / 2, 12.0 * 3600);
  QCOMPARE(shown.span(), span);
  QCOMPARE(SelectedEvents(window), QStringList{QStringLiteral("14401")});
  dialogs_->goToAnswers = {QStringLiteral("25:00")};
  QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
  QCOMPARE(dialogs_->messages.back().text,
           QStringLiteral("\"25:00\" is no time, such as 2025-03-14 09:05:07"));
  // Cancelled: nothing moves.
  QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_G));
  QCOMPARE(chart->timeView().shown(), shown);
}

// A row selected whose event lies outside the times shown: its time in the
// middle of them, the zoom kept; one inside them: nothing moves.
void RecordWindowToolsTest::aRowSelectedIsBroughtIntoView() {
  RecordWindow* window = Recording("rf.esd", RfRecording({1000, 1100, 1200}, 20000));
  QVERIFY(window != nullptr);
  PreviewChart* chart = window->Chart();
  chart->ShowTimes({8 * 3600, 8 * 3600 + 100});
  QVERIFY(Settle(window));
  const Range before = chart->timeView().shown();
  SelectRow(window, 10);
  QCOMPARE(chart->timeView().shown(), before);
  SelectRow(window, 9999);  // event 10,000
  const Range shown = chart->timeView().shown();
  QCOMPARE(shown.low / 2 + shown.high / 2, 8 * 3600 + 9999.0);
  QCOMPARE(shown.span(), before.span());
}

// F3 goes to the next event with a value at or above the threshold (-5 dBm
// itself counts, as the statistics count it), Shift+F3 to the previous; an
// overflow counts at a threshold not above its limit; past the last one
// there is none, which the table's note says.
void RecordWindowToolsTest::nextAndPreviousAtOrAboveTheThreshold() {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  RecordWindow* window = Recording("long.esd", LongRf(12000));
  QVERIFY(window != nullptr);
  QTest::keyClick(window->View(), Qt::Key_F3);
  QCOMPARE(window->TableNote(), QStringLiteral("Type a threshold first"));
  window->SetThresholdText(QStringLiteral("-5"));
  const auto next = [&](bool forward) {
    QTest::keyClick(window->View(), Qt::Key_F3, forward ? Qt::NoModifier : Qt::ShiftModifier);
    return Settle(window) ? SelectedEvents(window).value(0) : QStringLiteral("unsettled");
  };
  // At -5 dBm from event 501 on, every 997th; overflows from the 2000th, every 4999th.
  QCOMPARE(next(true), QStringLiteral("501"));
  QCOMPARE(window->TableNote(),
           QStringLiteral("Event 501 at or above -5 dBm: 2025-03-14 08:08:20"));
  QCOMPARE(next(true), QStringLiteral("1498"));
  QCOMPARE(next(true), QStringLiteral("2000"));  // an overflow
  QCOMPARE(next(true), QStringLiteral("2495"));
  QCOMPARE(next(false), QStringLiteral("2000"));
  QCOMPARE(next(false), QStringLiteral("1498"));
  // Shown where the times shown did not hold it, the zoom kept.
  window->Chart()->ShowTimes({8 * 3600, 8 * 3600 + 60});
  QVERIFY(Settle(window));
  QCOMPARE(next(true), QStringLiteral("2000"));
  QVERIFY(window->Chart()->timeView().shown().Contains(8 * 3600 + 1999));
  // Above -5 dBm: the overflows alone; past the last, none.
  window->SetThresholdText(QStringLiteral("-4.9"));
  QCOMPARE(next(true), QStringLiteral("6999"));
  QCOMPARE(next(true), QStringLiteral("11998"));
  next(true);
  QCOMPARE(window->TableNote(), QStringLiteral("No event at or above -4.9 dBm after event 11,998"));
}

// The views shown, step by step: a run of + presses is one step, Home
// another; Alt+Left goes back through them, Alt+Right forward again, and the
// toolbar's Back and Forward are enabled as there is somewhere to go.
void RecordWindowToolsTest::backAndForwardThroughTheViews() {
  RecordWindow* window = Recording("rf.esd", RfRecording({1000, 1100, 1200}, 2000));
  QVERIFY(window != nullptr);
  PreviewChart* chart = window->Chart();
  QAction* back = Action(window, "RecordBack");
  QAction* forward = Action(window, "RecordForward");
  QVERIFY(!back->isEnabled() && !forward->isEnabled());
  const Range whole = chart->timeView().shown();
  window->View()->setFocus();
  QTest::keyClick(window->View(), Qt::Key_Plus);
  QTest::keyClick(window->View(), Qt::Key_Plus);
  const Range zoomed = chart->timeView().shown();
  QVERIFY(zoomed.span() < whole.span() * 0.7);
  QTest::keyClick(window->View(), Qt::Key_Right);
  const Range panned = chart->timeView().shown();
  QVERIFY(back->isEnabled());
  QTest::keyClick(window->View(), Qt::Key_Left, Qt::AltModifier);
  QCOMPARE(chart->timeView().shown(), zoomed);
  QTest::keyClick(window->View(), Qt::Key_Left, Qt::AltModifier);
  QCOMPARE(chart->timeView().shown(), whole);
  QVERIFY(!back->isEnabled() && forward->isEnabled());
  QTest::keyClick(window->View(), Qt::Key_Right, Qt::AltModifier);
  QTest::keyClick(window->View(), Qt::Key_Right, Qt::AltModifier);
  QCOMPARE(chart->timeView().shown(), panned);
  QVERIFY(!forward->isEnabled());
  QVERIFY(Settle(window));
}

// The strip under the chart marks the times shown over the whole record:
// dragged, the window pans the chart; its right edge dragged widens it; a
// press beside it brings it there; each drag a step back.
void RecordWindowToolsTest::overviewStripPansAndResizes() {
  RecordWindow* window = Recording("rf.esd", RfRecording({1000, 1100, 1200}, 20000));
  QVERIFY(window != nullptr);
  PreviewChart* chart = window->Chart();
  const Range whole = chart->timeView().whole();
  chart->ShowTimes({whole.low + whole.span() * 0.1, whole.low + whole.span() * 0.2});
  QVERIFY(Settle(window));
  korvan::chart::OverviewStrip* strip = window->Overview();
  QVERIFY(strip->density().has_value());  // more events than pixel columns
  QTRY_VERIFY_WITH_TIMEOUT(strip->ShownWindow().width() > 20, kHangMs);
  const QRectF frame = strip->ShownWindow();
  const double secondsPerPixel = whole.span() / (frame.width() / 0.1);
  const Range before = chart->timeView().shown();
  const QPoint middle = frame.center().toPoint();
  QTest::mousePress(strip, Qt::LeftButton, {}, middle);
  QTest::mouseMove(strip, middle + QPoint(60, 0));
  QTest::mouseRelease(strip, Qt::LeftButton, {}, middle + QPoint(60, 0));
  const Range moved = chart->timeView().shown();
  QVERIFY(std::abs(moved.low - before.low - 60 * secondsPerPixel) < 2 * secondsPerPixel);
  QVERIFY(std::abs(moved.span() - before.span()) < 1);
  // The right edge: wider.
  const QPoint edge(static_cast<int>(strip->ShownWindow().right()), strip->height() / 2);
  QTest::mousePress(strip, Qt::LeftButton, {}, edge);
  QTest::mouseMove(strip, edge + QPoint(40, 0));
  QTest::mouseRelease(strip, Qt::LeftButton, {}, edge + QPoint(40, 0));
  const Range wider = chart->timeView().shown();
  QVERIFY(std::abs(wider.low - moved.low) < 1);
  QVERIFY(wider.span() > moved.span() + 30 * secondsPerPixel);
  // Beside it: brought there.
  const QPoint far(static_cast<int>(strip->ShownWindow().right()) + 200, strip->height() / 2);
  QTest::mouseClick(strip, Qt::LeftButton, {}, far);
  const Range there = chart->timeView().shown();
  QVERIFY(there.Contains(whole.low + (far.x() - frame.left()) * secondsPerPixel + before.low -
                         whole.low - secondsPerPixel * 0));
  QVERIFY(Settle(window));
  chart->Back();
  QCOMPARE(chart->timeView().shown(), wider);
  chart->Back();
  QCOMPARE(chart->timeView().shown(), moved);
  chart->Back();
  QCOMPARE(chart->timeView().shown(), before);
}

// A record of this recording in another unit on an axis of its own, one of
// another recording in the same unit on the chart's, each its own legend
// entry; taken off again from the Compare menu. Cancelling either question
// adds nothing.
void RecordWindowToolsTest::recordsComparedOnOneTimeAxis() {
  RecordWindow* window = Demo(kEmiField);
  QVERIFY(window != nullptr);
  PreviewChart* chart = window->Chart();
  const QString demo = dir_->filePath(QStringLiteral("demo.esd"));
  const QString other = WriteFile(dir_->filePath(QStringLiteral("other.esd")), demo_);
  dialogs_->openAnswers = {demo};
  dialogs_->recordAnswers = {kEmiPower - 1};
  Action(window, "RecordAddCompared")->trigger();
  QVERIFY(Settle(window));
  QCOMPARE(dialogs_->recordRecordings, QStringList{demo});
  QCOMPARE(dialogs_->recordLines.back().size(), 14);
  QVERIFY(dialogs_->recordLines.back()[kEmiPower - 1].startsWith(QStringLiteral("00005.")));
  QCOMPARE(chart->compared().size(), 1U);
  QCOMPARE(chart->compared()[0].name, QString::fromUtf8("demo.esd 00005 EMI_PD"));
  QCOMPARE(chart->otherAxes().size(), 1U);

  dialogs_->openAnswers = {other};
  dialogs_->recordAnswers = {kEmiField - 1};
  Action(window, "RecordAddCompared")->trigger();
  QVERIFY(Settle(window));
  QCOMPARE(chart->compared().size(), 2U);
  QCOMPARE(chart->compared()[1].name, QString::fromUtf8("other.esd 00007 EMI_EF"));
  QCOMPARE(chart->compared()[1].axis, 0U);
  // Cancelled at either question: nothing more.
  dialogs_->openAnswers = {QString()};
  Action(window, "RecordAddCompared")->trigger();
  dialogs_->openAnswers = {other};
  dialogs_->recordAnswers = {-1};
  Action(window, "RecordAddCompared")->trigger();
  QVERIFY(Settle(window));
  QCOMPARE(chart->compared().size(), 2U);

  auto* remove = window->findChild<QMenu*>(QStringLiteral("RecordRemoveCompared"));
  QVERIFY(remove != nullptr && remove->isEnabled());
  QCOMPARE(remove->actions().size(), 2);
  remove->actions().at(0)->trigger();
  QCOMPARE(chart->compared().size(), 1U);
  QVERIFY(chart->otherAxes().empty());
  QTRY_COMPARE_WITH_TIMEOUT(remove->actions().size(), 1, kHangMs);
  remove->actions().at(0)->trigger();
  QVERIFY(chart->compared().empty());
  QTRY_VERIFY_WITH_TIMEOUT(!remove->isEnabled(), kHangMs);
}

// However small the screen (1024×600, or 1280×720 at a scale of 2), a record
// window of the cascade's size fits it with a plot of at least 200 pixels
// and four value labels, and an events table of at least 8 whole rows.
void RecordWindowToolsTest::chartKeepsItsRoomOnASmallScreen() {
  for (const int line : {kEsdMm, kEmiPower}) {
    RecordWindow* window = Demo(line);
    QVERIFY(window != nullptr);
    const QRect area = window->screen()->availableGeometry();
    QTRY_VERIFY_WITH_TIMEOUT(window->Chart()->plotArea().height() > 0, kHangMs);
    QVERIFY2(area.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 at %3,%4 in %5x%6")
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(area.width())
                            .arg(area.height())));
    QTRY_VERIFY2_WITH_TIMEOUT(window->Chart()->plotArea().height() >= 200,
                              qPrintable(QString::number(window->Chart()->plotArea().height())),
                              kHangMs);
    QVERIFY2(window->Chart()->valueLabels().size() >= 4,
             qPrintable(window->Chart()->valueLabels().join(QLatin1Char('|'))));
    const QTableView* table = window->Table();
    const int rows = table->viewport()->height() / table->verticalHeader()->defaultSectionSize();
    QVERIFY2(rows >= 8, qPrintable(QStringLiteral("%1 rows of %2 pixels in %3")
                                       .arg(rows)
                                       .arg(table->verticalHeader()->defaultSectionSize())
                                       .arg(table->viewport()->height())));
    // There the filters are folded behind their button at first; Filter
    // events unfolds them.
    QCOMPARE(window->FilterBar()->isVisible(), area.height() >= 800);
    Action(window, "RecordFilter")->trigger();
    QVERIFY(window->FilterBar()->isVisible());
    window->findChild<QToolButton*>(QStringLiteral("FiltersShown"))->click();
    QVERIFY(!window->FilterBar()->isVisible());
    window->close();
  }
}

KORVAN_GUI_TEST_MAIN(RecordWindowToolsTest)
#include "test_record_window_tools.moc"
