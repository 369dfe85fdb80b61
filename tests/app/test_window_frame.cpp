// The main window under a real window manager, which frames a window only
// after it is mapped: the frame, title bar included, comes to fill the
// desktop's work area with the status bar on the screen, previews cascade
// inside it, and a progress window stands centred over it and gives the
// keyboard back when it goes; the Window menu brings a record window the main
// window came over back to the front. under_openbox.sh runs it on virtual displays of
// several sizes; elsewhere it is skipped.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "app/list_box.hpp"
#include "app/progress_forms.hpp"
#include "app/record_window.hpp"
#include "app/sdi_main.hpp"
#include "gated_file_system.hpp"
#include "gui_test_main.hpp"
#include "recording/record_scanner.hpp"
#include "scripted_dialogs.hpp"
#include "tests/support/hang_limit.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::app::RecordWindow;
using korvan::app::TFormRecording;
using korvan::app::TListBox;
using korvan::app::TSDIAppForm;
using korvan::app::test::GatedFileSystem;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::WaitForOperationEnd;
using korvan::app::test::WriteFile;

namespace {

using Bytes = std::vector<std::uint8_t>;

using korvan::testing::kHangMs;

// Returns once the window manager has handled every request the windows made
// so far and what it sent back is delivered: it handles them in order, so a
// window mapped now is framed after all of them.
bool WindowManagerCaughtUp() {
  QWidget probe;
  probe.resize(60, 40);
  probe.show();
  if (!QTest::qWaitFor([&] { return probe.frameGeometry() != probe.geometry(); }, kHangMs)) {
    return false;
  }
  QGuiApplication::sync();
  return true;
}

// Counts the moves and resizes of a window while it lives.
class GeometryChanges final : public QObject {
 public:
  explicit GeometryChanges(QWidget& window) : window_(window) { window_.installEventFilter(this); }
  ~GeometryChanges() override { window_.removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) ++count;
    return false;
  }
  int count = 0;

 private:
  QWidget& window_;
};

}  // namespace

class WindowFrameTest final : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void frameFillsTheWorkArea();
  void previewsCascadeInsideTheWorkArea();
  void progressWindowIsCentredAndGivesTheKeyboardBack();
  void windowMenuBringsARecordWindowBack();
};

void WindowFrameTest::initTestCase() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    QSKIP("needs an X display with a window manager (under_openbox.sh)");
  }
}

void WindowFrameTest::frameFillsTheWorkArea() {
  ScriptedDialogs dialogs;
  TSDIAppForm window(dialogs);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window, kHangMs));
  const QRect area = window.screen()->availableGeometry();
  qInfo("screen %dx%d, work area %dx%d%+d%+d", window.screen()->geometry().width(),
        window.screen()->geometry().height(), area.width(), area.height(), area.x(), area.y());

  QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry() != window.geometry(), kHangMs);
  QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry(), area, kHangMs);
  // It stays so: fitted once the frame is known, not again and again; a fit
  // would have come back by the time the window manager has caught up.
  const GeometryChanges changes(window);
  QVERIFY(WindowManagerCaughtUp());
  QCOMPARE(changes.count, 0);
  QCOMPARE(window.frameGeometry(), area);
  QCOMPARE(window.minimumSize(), window.maximumSize());

  const QStatusBar* status = window.statusBar();
  QVERIFY(status->isVisible());
  const QRect statusOnScreen(status->mapToGlobal(QPoint(0, 0)), status->size());
  QVERIFY2(area.contains(statusOnScreen), qPrintable(QStringLiteral("status bar at %1,%2")
                                                         .arg(statusOnScreen.bottom())
                                                         .arg(statusOnScreen.right())));
}

void WindowFrameTest::previewsCascadeInsideTheWorkArea() {
  const QTemporaryDir dir;
  QVERIFY(dir.isValid());
  ScriptedDialogs dialogs;
  TSDIAppForm window(dialogs);
  window.show();
  QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry() != window.geometry(), kHangMs);
  window.OpenRecording(
      WriteFile(dir.filePath(QStringLiteral("demo.esd")), korvan::build::DemoRecording()));
  QVERIFY(WaitForOperationEnd(window));
  auto* list = window.findChild<TListBox*>(QStringLiteral("ListBox1"));
  QVERIFY(list != nullptr && list->count() > 5);
  const QRect area = window.screen()->availableGeometry();

  QList<RecordWindow*> previews;
  for (int i = 0; i < 5; ++i) {
    list->setCurrentRow(i);
    window.findChild<QAction*>(QStringLiteral("FilePreview1"))->trigger();
    QVERIFY(WaitForOperationEnd(window));
    const auto shown = window.findChildren<RecordWindow*>();
    QCOMPARE(shown.size(), i + 1);
    RecordWindow* preview = shown.last();
    QTRY_VERIFY_WITH_TIMEOUT(preview->frameGeometry() != preview->geometry(), kHangMs);
    const QRect frame = preview->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("preview %1: %2x%3%4%5")
                                                  .arg(i)
                                                  .arg(frame.width())
                                                  .arg(frame.height())
                                                  .arg(frame.x(), 0, 10)
                                                  .arg(frame.y())));
    if (!previews.isEmpty()) {
      QVERIFY(preview->frameGeometry().topLeft() != previews.last()->frameGeometry().topLeft());
    }
    previews.append(preview);
  }
}

void WindowFrameTest::progressWindowIsCentredAndGivesTheKeyboardBack() {
  const QTemporaryDir dir;
  QVERIFY(dir.isValid());
  ScriptedDialogs dialogs;
  GatedFileSystem files;
  TSDIAppForm window(dialogs, files);
  // However the test ends, no worker waits at the gate when the window goes.
  const struct Release {
    GatedFileSystem& files;
    ~Release() { files.Release(); }
  } release{files};
  window.show();
  QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry() != window.geometry(), kHangMs);
  const Bytes demo = korvan::build::DemoRecording();
  window.OpenRecording(WriteFile(dir.filePath(QStringLiteral("demo.esd")), demo));
  QVERIFY(WaitForOperationEnd(window));
  auto* list = window.findChild<TListBox*>(QStringLiteral("ListBox1"));
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), list, kHangMs);

  // A save held at its first entries, its window up.
  korvan::MemoryInput input(demo);
  korvan::NoProgress none;
  const std::int64_t entries = korvan::ScanRecording(input, none).RecordOffsets[0] + 96;
  files.HoldAt([entries](std::int64_t at, std::size_t) { return at >= entries; });
  list->setCurrentRow(0);
  dialogs.saveAnswers.push_back(dir.filePath(QStringLiteral("first.csv")));
  window.findChild<QAction*>(QStringLiteral("FileSave1"))->trigger();
  QVERIFY(files.WaitUntilHeld());
  TFormRecording* form = window.RecordingWindow();
  QVERIFY(form != nullptr);
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), form, kHangMs);
  // Centred over the main window, frames included. Where a frame is is the
  // window manager's to tell, a little after it has mapped the window; under
  // load Qt may learn it late or wrong, or place a window by its frame rather
  // than by its client area: the client area within a title bar's height of
  // the main window's centre, then.
  constexpr int kTitleBar = 30;
  const auto offCentre = [&] {
    return form->geometry().center() - window.frameGeometry().center();
  };
  const auto text = [](const QRect& r) {
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
  };
  QTRY_VERIFY2_WITH_TIMEOUT(
      std::abs(offCentre().x()) <= 2 && std::abs(offCentre().y()) <= kTitleBar,
      qPrintable(QStringLiteral("off by %1,%2: %3 in %4, over %5 in %6")
                     .arg(offCentre().x())
                     .arg(offCentre().y())
                     .arg(text(form->geometry()), text(form->frameGeometry()),
                          text(window.geometry()), text(window.frameGeometry()))),
      kHangMs);
  QVERIFY(!window.isEnabled());

  // Closed: the save stops, and the main window has the keyboard again, in its list.
  form->close();
  files.Release();
  QVERIFY(WaitForOperationEnd(window));
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, kHangMs);
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), list, kHangMs);
  QVERIFY(window.isEnabled());
}

namespace {

// The client windows from the bottom of the stack to its top, as the window
// manager says.
std::vector<WId> Stacking() {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  std::vector<WId> ids;
  if (!xprop.waitForFinished(kHangMs)) return ids;
  const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
  const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
  for (auto it = hex.globalMatch(text); it.hasNext();) {
    ids.push_back(static_cast<WId>(it.next().captured().toULongLong(nullptr, 16)));
  }
  return ids;
}

std::ptrdiff_t Place(const std::vector<WId>& stack, WId id) {
  const auto at = std::find(stack.begin(), stack.end(), id);
  return at == stack.end() ? -1 : at - stack.begin();
}

}  // namespace

// A record window the main window came over (a click into it) is brought
// back above it by the main window's Window menu.
void WindowFrameTest::windowMenuBringsARecordWindowBack() {
  const QTemporaryDir dir;
  QVERIFY(dir.isValid());
  ScriptedDialogs dialogs;
  TSDIAppForm window(dialogs);
  window.show();
  QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry() != window.geometry(), kHangMs);
  window.OpenRecording(
      WriteFile(dir.filePath(QStringLiteral("demo.esd")), korvan::build::DemoRecording()));
  QVERIFY(WaitForOperationEnd(window));
  window.findChild<TListBox*>(QStringLiteral("ListBox1"))->setCurrentRow(3);
  window.findChild<QAction*>(QStringLiteral("FilePreview1"))->trigger();
  QVERIFY(WaitForOperationEnd(window));
  RecordWindow* record = window.findChildren<RecordWindow*>().value(0);
  QVERIFY(record != nullptr);
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), record, kHangMs);
  const auto above = [&] {
    const std::vector<WId> stack = Stacking();
    return Place(stack, record->winId()) > Place(stack, window.winId());
  };
  QTRY_VERIFY_WITH_TIMEOUT(above(), kHangMs);
  // The main window comes to the front, over it (asked again, a tenth of a
  // second apart, until the window manager, which may refuse a program's first
  // request so soon after a new window, does it: a user's click needs no asking).
  QVERIFY(QTest::qWaitFor(
      [&] {
        if (!above()) return true;
        window.raise();
        window.activateWindow();
        QTest::qWait(100);
        return false;
      },
      kHangMs));
  // Its entry in the Window menu brings it back.
  auto* menu = window.findChild<QMenu*>(QStringLiteral("Window1"));
  QVERIFY(menu != nullptr);
  emit menu->aboutToShow();
  QCOMPARE(menu->actions().size(), 1);
  menu->actions().at(0)->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(above(), kHangMs);
}

KORVAN_GUI_TEST_MAIN(WindowFrameTest)
#include "test_window_frame.moc"
