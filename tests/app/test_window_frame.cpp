// The main window under a real window manager, which frames a window only
// after it is mapped: the frame, title bar included, comes to fill the
// desktop's work area with the status bar on the screen, and previews cascade
// inside it. under_openbox.sh runs it on virtual displays of several sizes;
// elsewhere it is skipped.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/list_box.hpp"
#include "app/preview_window.hpp"
#include "app/sdi_main.hpp"
#include "gui_test_main.hpp"
#include "scripted_dialogs.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::app::PreviewWindow;
using korvan::app::TListBox;
using korvan::app::TSDIAppForm;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::WaitForOperationEnd;
using korvan::app::test::WriteFile;

namespace {

// Long enough for a window manager under load to frame a window.
constexpr int kFramedWithin = 10000;

}  // namespace

class WindowFrameTest final : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void frameFillsTheWorkArea();
  void previewsCascadeInsideTheWorkArea();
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
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const QRect area = window.screen()->availableGeometry();
  qInfo("screen %dx%d, work area %dx%d%+d%+d", window.screen()->geometry().width(),
        window.screen()->geometry().height(), area.width(), area.height(), area.x(), area.y());

  QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry() != window.geometry(), kFramedWithin);
  QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry(), area, kFramedWithin);
  // It stays so: fitted once the frame is known, not again and again.
  QTest::qWait(300);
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
  QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry() != window.geometry(), kFramedWithin);
  window.OpenRecording(
      WriteFile(dir.filePath(QStringLiteral("demo.esd")), korvan::build::DemoRecording()));
  QVERIFY(WaitForOperationEnd(window));
  auto* list = window.findChild<TListBox*>(QStringLiteral("ListBox1"));
  QVERIFY(list != nullptr && list->count() > 5);
  const QRect area = window.screen()->availableGeometry();

  QList<PreviewWindow*> previews;
  for (int i = 0; i < 5; ++i) {
    list->setCurrentRow(i);
    window.findChild<QAction*>(QStringLiteral("FilePreview1"))->trigger();
    QVERIFY(WaitForOperationEnd(window));
    const auto shown = window.findChildren<PreviewWindow*>();
    QCOMPARE(shown.size(), i + 1);
    PreviewWindow* preview = shown.last();
    QTRY_VERIFY_WITH_TIMEOUT(preview->frameGeometry() != preview->geometry(), kFramedWithin);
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

KORVAN_GUI_TEST_MAIN(WindowFrameTest)
#include "test_window_frame.moc"
