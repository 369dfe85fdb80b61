// A long operation between the window's thread and its worker: the progress
// window appears once the work starts its progress and shows what the work
// reports, coalesced into one pending update however often it reports; the
// stop flag a close sets is read on the worker and never undone; the
// hourglass lasts as long as the operation; and an operation destroyed while
// its work runs gives the work up and waits for it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "app/long_operation.hpp"
#include "app/progress_forms.hpp"
#include "gui_test_main.hpp"
#include "tests/support/hang_limit.hpp"

using korvan::Progress;
using korvan::app::LongOperation;
using korvan::app::ProgressKind;
using korvan::app::TProgressForm;
using korvan::testing::kHangMs;

namespace {

// Waits on the worker, without ever blocking for good, until `done` holds.
template <class Done>
bool SpinUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool Hourglass() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

// Counts the progress windows shown while it lives.
class ShownWindows final : public QObject {
 public:
  ShownWindows() { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<TProgressForm*>(object) != nullptr) ++count;
    return false;
  }
};

// Sets the flags a work waits on as it goes, so that a test that fails half
// way never leaves the work waiting.
struct LetGo {
  std::vector<std::atomic<bool>*> flags;
  ~LetGo() {
    for (std::atomic<bool>* flag : flags) *flag = true;
  }
};

// Counts the calls posted to an object (queued calls and signals) as they
// are delivered.
class PostedCalls final : public QObject {
 public:
  explicit PostedCalls(QObject& target) : target_(target) { target_.installEventFilter(this); }
  ~PostedCalls() override { target_.removeEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) ++count;
    return false;
  }

 private:
  QObject& target_;
};

}  // namespace

class LongOperationTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void progressReachesTheGaugeCoalesced_data();
  void progressReachesTheGaugeCoalesced();
  void closeStopsTheWorkAndActivationKeepsTheStop();
  void noWindowForWorkThatNeverStartsItsProgress();
  void destroyedWhileRunningGivesTheWorkUpAndWaits();

 private:
  std::unique_ptr<QWidget> owner_;
};

void LongOperationTest::init() {
  owner_ = std::make_unique<QWidget>();
  owner_->setGeometry(100, 100, 900, 700);
  owner_->show();
  QVERIFY(QTest::qWaitForWindowExposed(owner_.get(), kHangMs));
}

void LongOperationTest::cleanup() {
  owner_.reset();
  QVERIFY2(QApplication::overrideCursor() == nullptr, "the hourglass is left");
}

void LongOperationTest::progressReachesTheGaugeCoalesced_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QColor>("bar");
  QTest::newRow("analysis") << static_cast<int>(ProgressKind::Analysis)
                            << "File analysis in progress" << QColor(255, 0, 0);
  QTest::newRow("recording") << static_cast<int>(ProgressKind::Recording)
                             << "File Recording in progress" << QColor(0, 0, 255);
}

void LongOperationTest::progressReachesTheGaugeCoalesced() {
  QFETCH(int, kind);
  QFETCH(QString, caption);
  QFETCH(QColor, bar);
  constexpr std::int64_t kSteps = 1'000'000;
  LongOperation operation(*owner_, static_cast<ProgressKind>(kind));
  QSignalSpy done(&operation, &LongOperation::WorkDone);
  // The work waits for the test at two points; a test that fails lets it go on.
  std::atomic<bool> shown = false;
  std::atomic<bool> counted = false;
  const LetGo letGo{{&shown, &counted}};
  std::promise<void> reported;
  operation.Run([&](Progress& progress) {
    progress.Start(kSteps);
    SpinUntil([&] { return shown.load(); });
    for (std::int64_t i = 1; i <= kSteps; ++i) progress.SetProgress(i);
    reported.set_value();
    SpinUntil([&] { return counted.load(); });
  });
  QVERIFY(Hourglass());
  QVERIFY(QTest::qWaitFor([&] { return operation.Window() != nullptr; }, kHangMs));

  // Shown at once, centred over its owner, the gauge at 0 of the work's maximum.
  TProgressForm* form = operation.Window();
  QVERIFY(form->isVisible());
  QCOMPARE(form->windowTitle(), caption);
  QCOMPARE(form->size(), QSize(481, 43));
  QCOMPARE(form->CGauge1.ForeColor(), bar);
  QCOMPARE(form->CGauge1.MaxValue(), kSteps);
  QCOMPARE(form->CGauge1.ProgressValue(), std::int64_t{0});
  const QPoint offCentre = form->frameGeometry().center() - owner_->frameGeometry().center();
  QVERIFY2(offCentre.manhattanLength() <= 4,
           qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));

  // A million reports while this thread takes no event: one update is on its
  // way, and it brings the last value.
  PostedCalls posted(operation);
  shown = true;
  reported.get_future().wait();
  QCOMPARE(posted.count, 0);
  QCoreApplication::sendPostedEvents();
  QCOMPARE(posted.count, 1);
  QCOMPARE(form->CGauge1.ProgressValue(), kSteps);
  QCOMPARE(form->CGauge1.PercentDone(), 100);
  counted = true;

  QVERIFY(done.count() == 1 || done.wait(kHangMs));
  QVERIFY(Hourglass());  // until the end phase
  operation.Close();
  QVERIFY(operation.Window() == nullptr);
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void LongOperationTest::closeStopsTheWorkAndActivationKeepsTheStop() {
  LongOperation operation(*owner_, ProgressKind::Recording);
  QSignalSpy done(&operation, &LongOperation::WorkDone);
  std::atomic<bool> sawStop = false;
  std::atomic<bool> sawAbandoned = false;
  operation.Run([&](Progress& progress) {
    progress.Start(100);
    sawStop = SpinUntil([&] { return progress.StopRequested(); });
    sawAbandoned = progress.Abandoned();
  });
  QVERIFY(QTest::qWaitFor([&] { return operation.Window() != nullptr; }, kHangMs));
  TProgressForm* form = operation.Window();
  QVERIFY(!operation.StopRequested());

  // Its close hides it and asks for the stop; activated again, as a window
  // system may do when another window goes, it leaves the stop standing.
  form->close();
  QVERIFY(!form->isVisible());
  QVERIFY(operation.StopRequested());
  QEvent activated(QEvent::WindowActivate);
  QCoreApplication::sendEvent(form, &activated);
  form->activateWindow();
  QVERIFY(operation.StopRequested());

  QVERIFY(done.wait(kHangMs));
  QVERIFY(sawStop);
  QVERIFY(!sawAbandoned);  // a stop, not the window going
  operation.Close();
}

void LongOperationTest::noWindowForWorkThatNeverStartsItsProgress() {
  ShownWindows shown;
  {
    // A file that cannot be opened: the work ends before it starts its progress.
    LongOperation operation(*owner_, ProgressKind::Analysis);
    QSignalSpy done(&operation, &LongOperation::WorkDone);
    operation.Run([](Progress&) {});
    QVERIFY(Hourglass());
    QVERIFY(done.wait(kHangMs));
    QVERIFY(operation.Window() == nullptr);
    operation.Close();
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }
  {
    // Given up (the application ends) before the work starts its progress:
    // no window appears for it.
    LongOperation operation(*owner_, ProgressKind::Recording);
    QSignalSpy done(&operation, &LongOperation::WorkDone);
    std::atomic<bool> givenUp = false;
    const LetGo letGo{{&givenUp}};
    operation.Run([&](Progress& progress) {
      SpinUntil([&] { return givenUp.load(); });
      progress.Start(10);
    });
    operation.Abandon();
    givenUp = true;
    QVERIFY(done.wait(kHangMs));
    QVERIFY(operation.Window() == nullptr);
  }
  QCOMPARE(shown.count, 0);
}

void LongOperationTest::destroyedWhileRunningGivesTheWorkUpAndWaits() {
  std::atomic<bool> running = false;
  std::atomic<bool> ended = false;
  std::atomic<bool> sawAbandoned = false;
  auto operation = std::make_unique<LongOperation>(*owner_, ProgressKind::Analysis);
  operation->Run([&](Progress& progress) {
    progress.Start(100);
    running = true;
    SpinUntil([&] { return progress.StopRequested(); });
    sawAbandoned = progress.Abandoned();
    ended = true;
  });
  QVERIFY(
      QTest::qWaitFor([&] { return running.load() && operation->Window() != nullptr; }, kHangMs));
  // Returns once the work has ended, the window and the hourglass gone with it.
  operation.reset();
  QVERIFY(ended);
  QVERIFY(sawAbandoned);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    QVERIFY(qobject_cast<TProgressForm*>(top) == nullptr);
  }
}

KORVAN_GUI_TEST_MAIN(LongOperationTest)
#include "test_long_operation.moc"
