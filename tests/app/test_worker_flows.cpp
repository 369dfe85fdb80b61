// The window's long operations as a user meets them, each run on its worker
// and stopped at a known point: the worker waits at a chosen read of the
// recording (GatedFileSystem) while the test looks at the busy window, closes
// the progress window or the main window, and lets it go on. A scan, a save,
// Save All and a preview's read, each stopped at several points, closed with
// the main window and failing to read; the status bar's notice of what was
// kept; and after every outcome the window idle again.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QObject>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/list_box.hpp"
#include "app/progress_forms.hpp"
#include "app/record_window.hpp"
#include "app/sdi_main.hpp"
#include "gated_file_system.hpp"
#include "gui_test_main.hpp"
#include "recording/header_decoder.hpp"
#include "recording/layout.hpp"
#include "recording/record_scanner.hpp"
#include "scripted_dialogs.hpp"
#include "tests/support/hang_limit.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::app::MessageIcon;
using korvan::app::RecordWindow;
using korvan::app::TListBox;
using korvan::app::TProgressForm;
using korvan::app::TSDIAppForm;
using korvan::app::WindowState;
using korvan::app::test::ExpectedCsv;
using korvan::app::test::ForgetRememberedPlaces;
using korvan::app::test::GatedFileSystem;
using korvan::app::test::kOperationTimeoutMs;
using korvan::app::test::ReadChoice;
using korvan::app::test::ReadFile;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::ShownMessage;
using korvan::app::test::StatusNotice;
using korvan::app::test::WaitForOperationEnd;
using korvan::app::test::WriteFile;
using korvan::testing::kHangMs;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::int64_t kHole = std::int64_t{3} << 29;         // 1.5 GiB
constexpr std::int64_t kEntriesAt = korvan::kBlockSize + 96;  // entry 0 of a file's first record
constexpr std::uint32_t kLongEvents = 1'000'000;
constexpr std::uint32_t kAllEvents = 300'000;  // each record of the Save All file

korvan::build::Record SmallRecord(std::int8_t mode, int entries) {
  korvan::build::Record record(mode);
  record.Date(0x01, 0x02, 0x24).StartTime(0x00, 0x30, 0x12);
  for (int i = 0; i < entries; ++i) {
    record.AddEntry(
        {static_cast<std::int16_t>(1000 + i), static_cast<std::uint8_t>(i), 0x30, 0x12, 0, 0});
  }
  return record;
}

// A HBM record of `entries` entries, one a second, readings rising and falling.
korvan::build::Record HbmRecord(std::uint32_t entries) {
  korvan::build::Record r(2);
  r.Levels(3000, 2000).Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260});
  const auto bcd = [](std::uint32_t v) { return static_cast<std::uint8_t>(v / 10 * 16 + v % 10); };
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint32_t t = i % 86400;
    r.AddEntry({static_cast<std::int16_t>(1100 + i % 1100), bcd(t % 60), bcd(t / 60 % 60),
                bcd(t / 3600), 0, 0});
  }
  return r;
}

// The event lines of a CSV the window wrote.
qsizetype EventLines(const QByteArray& csv) {
  return csv.count('\n') - 2;
}

constexpr std::int64_t kEnd = std::numeric_limits<std::int64_t>::max();

// Reads that begin in [from, to).
ReadChoice Starting(std::int64_t from, std::int64_t to = kEnd) {
  return [from, to](std::int64_t at, std::size_t) { return at >= from && at < to; };
}
// Reads below `offset`.
ReadChoice Below(std::int64_t offset) {
  return [offset](std::int64_t at, std::size_t) { return at < offset; };
}
// Reads that take any byte of [from, to): where a disk cannot be read.
ReadChoice Touching(std::int64_t from, std::int64_t to = kEnd) {
  return [from, to](std::int64_t at, std::size_t length) {
    return at < to && at + static_cast<std::int64_t>(length) > from;
  };
}
// A read of entries (more than a header) that takes the byte at `offset`.
ReadChoice Taking(std::int64_t offset) {
  return [offset](std::int64_t at, std::size_t length) {
    return length > korvan::kHeaderSize && at <= offset &&
           offset < at + static_cast<std::int64_t>(length);
  };
}
// The `nth` read (counted from 1) of the header at `offset`.
ReadChoice NthHeaderRead(std::int64_t offset, int nth) {
  return [offset, nth, seen = 0](std::int64_t at, std::size_t length) mutable {
    return at == offset && length == korvan::kHeaderSize && ++seen == nth;
  };
}

bool Hourglass() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

}  // namespace

class WorkerFlowsTest final : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void scanShowsItsProgressWhileTheWindowIsBusy();
  void stoppedScanListsWhatItFoundAndSaysSo_data();
  void stoppedScanListsWhatItFoundAndSaysSo();
  void scanStoppedBeforeAnyRecordReturnsToTheNoFileState();
  void scanReadFailureListsNothing();
  void stoppedSaveKeepsCompleteLinesAndSaysSo_data();
  void stoppedSaveKeepsCompleteLinesAndSaysSo();
  void saveReadFailureKeepsTheLinesBeforeIt();
  void saveNoticesCountTheEvents();
  void noticeGivesWayToTheNextHint();
  void stoppedSaveAllNamesTheFilesKept_data();
  void stoppedSaveAllNamesTheFilesKept();
  void saveAllReadFailureEndsTheRun();
  void stoppedPreviewShowsNothing();
  void previewReadFailureShowsWhatWasRead();
  void closingTheMainWindowStopsTheOperation_data();
  void closingTheMainWindowStopsTheOperation();
  void quittingDuringASaveAsksFirst();
  void windowDestroyedDuringAnOperationWaitsForTheWorker();

 private:
  QAction* Action(const char* name) const {
    return window_->findChild<QAction*>(QLatin1String(name));
  }
  TListBox* List() const { return window_->findChild<TListBox*>(QStringLiteral("ListBox1")); }
  QString Notice() const { return StatusNotice(*window_); }
  QString Hint() const { return window_->statusBar()->currentMessage(); }
  QList<RecordWindow*> Previews() const { return window_->findChildren<RecordWindow*>(); }
  QStringList ListLines() const {
    QStringList lines;
    for (int i = 0; i < List()->count(); ++i) lines.append(List()->item(i)->text());
    return lines;
  }
  // The operation of a command, to its end.
  void Settle() { QVERIFY(WaitForOperationEnd(*window_)); }
  void Open(const QString& path) {
    dialogs_->openAnswers.push_back(path);
    Action("FileOpen1")->trigger();
    Settle();
  }
  // Starts the save of list line `row` into `out`, without waiting.
  void StartSave(int row, const QString& out) {
    List()->setCurrentRow(row);
    dialogs_->saveAnswers.push_back(out);
    Action("FileSave1")->trigger();
  }
  void StartSaveAll(const QString& folder) {
    QVERIFY(QDir().mkpath(folder));
    dialogs_->folderAnswers.push_back(folder);
    Action("FileSaveAll1")->trigger();
  }
  void StartPreview(int row) {
    List()->setCurrentRow(row);
    Action("FilePreview1")->trigger();
  }
  // The user closes the progress window; the window system activates it again
  // as another window goes, which must not undo the stop.
  static void CloseProgressWindow(TProgressForm& form) {
    form.close();
    QEvent activated(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&form, &activated);
    form.activateWindow();
  }
  // The application's message loop, `first` its first step: the window's
  // status when it ends the application, 99 if it never does.
  int RunApplication(const std::function<void()>& first) {
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(kOperationTimeoutMs);
    QTimer::singleShot(0, window_.get(), first);
    return QApplication::exec();
  }

  void ExpectBusy(TProgressForm* form, const QString& caption) const;
  void ExpectIdle() const;

  QString big3_;     // 3 records at the end of a 1.5 GiB hole, 1 before it
  QString big1200_;  // 1,200 records at the end of the hole, 1 before it
  QStringList big3Lines_;
  QStringList big3TailLines_;
  QString long_;  // one CDM record of kLongEvents entries
  QByteArray longCsv_;
  QString all_;  // three HBM records of kAllEvents entries each
  Bytes allBytes_;
  std::vector<std::int32_t> allOffsets_;  // list line i's record
  std::vector<QByteArray> allCsv_;        // list line i's CSV
  std::unique_ptr<QTemporaryDir> shared_;

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  GatedFileSystem files_;
  std::unique_ptr<TSDIAppForm> window_;
};

namespace {

// Runs `then` when a widget hides, on the thread that hides it.
class OnHide final : public QObject {
 public:
  OnHide(QWidget& widget, std::function<void()> then) : then_(std::move(then)) {
    widget.installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide && then_) std::exchange(then_, nullptr)();
    return false;
  }

 private:
  std::function<void()> then_;
};

}  // namespace

#define EXPECT_IDLE()                       \
  do {                                      \
    ExpectIdle();                           \
    if (QTest::currentTestFailed()) return; \
  } while (false)

void WorkerFlowsTest::ExpectBusy(TProgressForm* form, const QString& caption) const {
  QVERIFY(window_->State() == WindowState::Busy);
  QVERIFY(!window_->isEnabled());
  QVERIFY(Hourglass());
  for (const char* name :
       {"FileOpen1", "FileSave1", "FileSaveAll1", "FilePreview1", "FileClose1"}) {
    QVERIFY2(!Action(name)->isEnabled(), name);
  }
  QVERIFY(form != nullptr);
  QVERIFY(form->isVisible());
  QCOMPARE(form->windowTitle(), caption);
}

void WorkerFlowsTest::ExpectIdle() const {
  QVERIFY(window_->State() != WindowState::Busy);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    QVERIFY2(qobject_cast<TProgressForm*>(top) == nullptr, "a progress window is left");
  }
  QVERIFY(window_->AnalysisWindow() == nullptr);
  QVERIFY(window_->RecordingWindow() == nullptr);
  QVERIFY(window_->isEnabled());
  QVERIFY2(QApplication::overrideCursor() == nullptr, "the cursor is not the arrow");
}

void WorkerFlowsTest::initTestCase() {
  shared_ = std::make_unique<QTemporaryDir>();
  QVERIFY(shared_->isValid());

  // Records at both ends of a 1.5 GiB hole: a scan stopped in the hole has
  // listed those at its end only.
  const auto holed = [this](const QString& name, int tailRecords) {
    korvan::build::Recording tail;
    for (int i = 0; i < tailRecords; ++i) tail.Add(SmallRecord(static_cast<std::int8_t>(i % 4), 4));
    const std::span<const std::uint8_t> records =
        std::span(tail.bytes()).subspan(static_cast<std::size_t>(korvan::kBlockSize));
    korvan::build::Recording head;
    head.Add(SmallRecord(3, 2));
    const QString path = shared_->filePath(name);
    QFile big(path);
    if (!big.open(QIODevice::WriteOnly)) return QString();
    big.write(reinterpret_cast<const char*>(head.bytes().data()),
              static_cast<qint64>(head.bytes().size()));
    big.seek(kHole);
    big.write(reinterpret_cast<const char*>(records.data()), static_cast<qint64>(records.size()));
    if (tailRecords == 3) {
      // The same records without the hole list the same lines.
      korvan::build::Recording compact = head;
      compact.Put(2 * korvan::kBlockSize, records);
      korvan::MemoryInput input(compact.bytes());
      korvan::NoProgress none;
      for (const std::string& line : korvan::ScanRecording(input, none).lines) {
        const std::string_view shown = korvan::ListText(line);
        big3Lines_.append(QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size())));
      }
    }
    return path;
  };
  big3_ = holed(QStringLiteral("big3.esd"), 3);
  big1200_ = holed(QStringLiteral("big1200.esd"), 1200);
  QVERIFY(!big3_.isEmpty() && !big1200_.isEmpty());
  QCOMPARE(big3Lines_.size(), 4);
  big3TailLines_ = big3Lines_.mid(0, 3);

  korvan::build::Recording one;
  one.Add(SmallRecord(0, 0).EventCount(kLongEvents));
  one.Resize(static_cast<std::size_t>(kEntriesAt) + 8 * std::size_t{kLongEvents});
  long_ = WriteFile(shared_->filePath(QStringLiteral("long.esd")), one.bytes());
  longCsv_ = ExpectedCsv(one.bytes(), 0);
  QCOMPARE(EventLines(longCsv_), qsizetype{kLongEvents});

  korvan::build::Recording three;
  for (int i = 0; i < 3; ++i) three.Add(HbmRecord(kAllEvents));
  allBytes_ = three.bytes();
  all_ = WriteFile(shared_->filePath(QStringLiteral("three.esd")), allBytes_);
  korvan::MemoryInput input(allBytes_);
  korvan::NoProgress none;
  allOffsets_ = korvan::ScanRecording(input, none).RecordOffsets;
  QCOMPARE(allOffsets_.size(), std::size_t{3});
  for (int row = 0; row < 3; ++row) allCsv_.push_back(ExpectedCsv(allBytes_, row));
}

void WorkerFlowsTest::cleanupTestCase() {
  shared_.reset();
}

void WorkerFlowsTest::init() {
  ForgetRememberedPlaces();
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  dialogs_ = std::make_unique<ScriptedDialogs>();
  files_.FailAt(nullptr);
  window_ = std::make_unique<TSDIAppForm>(*dialogs_, files_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get(), kHangMs));
}

void WorkerFlowsTest::cleanup() {
  files_.Release();  // no worker waits at the gate when the window goes
  window_.reset();
  dialogs_.reset();
  dir_.reset();
}

void WorkerFlowsTest::scanShowsItsProgressWhileTheWindowIsBusy() {
  // Held in the middle of the hole: the records at its end are behind.
  files_.HoldAt(Below(kHole / 2));
  dialogs_->openAnswers.push_back(big3_);
  Action("FileOpen1")->trigger();
  QVERIFY(files_.WaitUntilHeld());
  TProgressForm* form = window_->AnalysisWindow();
  ExpectBusy(form, QStringLiteral("File analysis in progress"));
  if (QTest::currentTestFailed()) return;
  QCOMPARE(form->CGauge1.ForeColor(), QColor(255, 0, 0));
  const std::int64_t size = QFileInfo(big3_).size();
  QCOMPARE(form->CGauge1.MaxValue(), size);
  // The scan has come down from the end of the file to about the hold.
  QVERIFY(form->CGauge1.ProgressValue() > 0);
  QVERIFY(form->CGauge1.ProgressValue() <= size - kHole / 2 + (std::int64_t{1} << 20));
  QVERIFY(form->CGauge1.PercentDone() >= 40);
  const QPoint offCentre = form->frameGeometry().center() - window_->frameGeometry().center();
  QVERIFY(offCentre.manhattanLength() <= 4);

  files_.Release();
  Settle();
  QCOMPARE(ListLines(), big3Lines_);
  QVERIFY(Notice().isEmpty());  // a whole list needs no word
  QVERIFY(dialogs_->messages.empty());
  EXPECT_IDLE();
  QVERIFY(Action("FileSave1")->isEnabled());
  QVERIFY(!Action("FileOpen1")->isEnabled());
}

void WorkerFlowsTest::stoppedScanListsWhatItFoundAndSaysSo_data() {
  QTest::addColumn<QString>("recording");
  QTest::addColumn<int>("listed");
  QTest::addColumn<QString>("notice");
  QTest::newRow("3 records") << "big3" << 3
                             << "Stopped: 3 records listed; the rest of the file was not read";
  QTest::newRow("1,200 records")
      << "big1200" << 1200 << "Stopped: 1,200 records listed; the rest of the file was not read";
}

void WorkerFlowsTest::stoppedScanListsWhatItFoundAndSaysSo() {
  QFETCH(QString, recording);
  QFETCH(int, listed);
  QFETCH(QString, notice);
  files_.HoldAt(Below(kHole / 2));
  dialogs_->openAnswers.push_back(recording == QLatin1String("big3") ? big3_ : big1200_);
  Action("FileOpen1")->trigger();
  QVERIFY(files_.WaitUntilHeld());
  TProgressForm* form = window_->AnalysisWindow();
  QVERIFY(form != nullptr);
  CloseProgressWindow(*form);
  QVERIFY(!form->isVisible());
  files_.Release();
  Settle();

  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(List()->count(), listed);
  if (listed == 3) QCOMPARE(ListLines(), big3TailLines_);
  QCOMPARE(Notice(), notice);
  EXPECT_IDLE();
  QVERIFY(List()->selectedItems().isEmpty());
  QVERIFY(Action("FileSave1")->isEnabled());
  // The window is gone; a click on the main window does not reach it.
  window_->FormClick();

  // Close forgets the recording and what was said of it.
  Action("FileClose1")->trigger();
  QVERIFY(Notice().isEmpty());
}

void WorkerFlowsTest::scanStoppedBeforeAnyRecordReturnsToTheNoFileState() {
  // Held at the first read, at the end of the file: no record found yet.
  files_.HoldAt([](std::int64_t, std::size_t) { return true; });
  dialogs_->openAnswers.push_back(big3_);
  Action("FileOpen1")->trigger();
  QVERIFY(files_.WaitUntilHeld());
  QVERIFY(window_->AnalysisWindow() != nullptr);
  CloseProgressWindow(*window_->AnalysisWindow());
  files_.Release();
  QVERIFY(WaitForOperationEnd(*window_));
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("Not valid data found\n%1").arg(big3_), MessageIcon::Error}}));
  // The program goes on, with nothing listed.
  QVERIFY(window_->isVisible());
  QCOMPARE(window_->State(), WindowState::NoFile);
  QVERIFY(Action("FileOpen1")->isEnabled());
  EXPECT_IDLE();
}

void WorkerFlowsTest::scanReadFailureListsNothing() {
  // The records at the end are found before a read in the hole fails.
  files_.FailAt(Below(kHole / 2));
  Open(big3_);
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("Disk read error!\n%1: Input/output error").arg(big3_),
                MessageIcon::Error}}));
  QVERIFY(List()->isHidden());
  QCOMPARE(List()->count(), 0);
  QVERIFY(Action("FileOpen1")->isEnabled());
  QVERIFY(!Action("FileSave1")->isEnabled());
  QVERIFY(Notice().isEmpty());
  EXPECT_IDLE();
}

void WorkerFlowsTest::stoppedSaveKeepsCompleteLinesAndSaysSo_data() {
  QTest::addColumn<qint64>("holdAt");  // the entry whose read is held; -1: the file's close
  QTest::newRow("at the first entries") << qint64{0};
  QTest::newRow("half way") << qint64{kLongEvents / 2};
  QTest::newRow("at the last entries") << qint64{kLongEvents - 1};
  // Written whole, while it is stored: the stop keeps it whole.
  QTest::newRow("once written") << qint64{-1};
}

void WorkerFlowsTest::stoppedSaveKeepsCompleteLinesAndSaysSo() {
  QFETCH(qint64, holdAt);
  Open(long_);
  const QString out = dir_->filePath(QStringLiteral("long.csv"));
  // Held at the first entries, then (the gauge has been told since) where the row says.
  files_.HoldAt(Taking(kEntriesAt));
  StartSave(0, out);
  QVERIFY(files_.WaitUntilHeld());
  if (holdAt > 0) {
    files_.ReleaseAndHoldAt(Taking(kEntriesAt + 8 * holdAt));
    QVERIFY(files_.WaitUntilHeld());
  } else if (holdAt < 0) {
    files_.HoldCloseOf(out.toStdString());
    files_.Release();
    QVERIFY(files_.WaitUntilHeld());
  }
  TProgressForm* form = window_->RecordingWindow();
  ExpectBusy(form, QStringLiteral("File Recording in progress"));
  if (QTest::currentTestFailed()) return;
  QCOMPARE(form->CGauge1.ForeColor(), QColor(0, 0, 255));
  QCOMPARE(form->CGauge1.MaxValue(), std::int64_t{kLongEvents});
  if (holdAt > 0) QVERIFY(form->CGauge1.ProgressValue() > 0);
  if (holdAt >= 0) QVERIFY(form->CGauge1.ProgressValue() <= holdAt);
  CloseProgressWindow(*form);
  files_.Release();
  Settle();

  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("long.csv")});
  const QByteArray csv = ReadFile(out);
  QVERIFY(csv.endsWith("\r\n"));
  QVERIFY(longCsv_.startsWith(csv));
  const qsizetype lines = EventLines(csv);
  if (holdAt < 0) {
    QCOMPARE(lines, qsizetype{kLongEvents});
    QCOMPARE(Notice(), QStringLiteral("Stopped after the output was complete: 1,000,000 events "
                                      "saved in long.csv; it is kept"));
  } else {
    // The stop came while the entry's read was held: no line of it, nor of any
    // entry read after it, is written; at most those before it.
    QVERIFY2(lines <= holdAt, qPrintable(QString::number(lines)));
    QCOMPARE(Notice(), QStringLiteral(
                           "Stopped: %1 of 1,000,000 events saved in long.csv; the file is partial")
                           .arg(QLocale(QLocale::English).toString(lines)));
  }
  EXPECT_IDLE();
  QVERIFY(Action("FileSave1")->isEnabled());
}

void WorkerFlowsTest::saveReadFailureKeepsTheLinesBeforeIt() {
  Open(long_);
  // Entry 300,000 cannot be read, nor anything after it.
  files_.FailAt(Touching(kEntriesAt + 8 * 300'000));
  const QString out = dir_->filePath(QStringLiteral("long.csv"));
  StartSave(0, out);
  Settle();
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("Disk read error!\n%1: Input/output error\n"
                               "long.csv: the output is partial: it holds 300000 of 1000000 events")
                    .arg(long_),
                MessageIcon::Error}}));
  const QByteArray csv = ReadFile(out);
  QCOMPARE(EventLines(csv), qsizetype{300'000});
  QVERIFY(longCsv_.startsWith(csv));
  QCOMPARE(Notice(), QStringLiteral("Stopped by a read error: 300,000 of 1,000,000 events saved "
                                    "in long.csv; the file is partial"));
  EXPECT_IDLE();
}

void WorkerFlowsTest::saveNoticesCountTheEvents() {
  korvan::build::Recording recording;
  recording.Add(SmallRecord(0, 0));
  recording.Add(SmallRecord(0, 1));
  recording.Add(SmallRecord(1, 2));
  recording.Add(SmallRecord(0, 2).EventCount(10));  // 2 of its 10 events are there
  Open(WriteFile(dir_->filePath(QStringLiteral("few.esd")), recording.bytes()));
  const struct {
    int row;
    const char* name;
    const char* notice;
  } cases[] = {
      {3, "none.csv", "Saved 0 events in none.csv"},
      {2, "one.csv", "Saved 1 event in one.csv"},
      {1, "two.csv", "Saved 2 events in two.csv"},
      {0, "short.csv", "Saved 2 of 10 events in short.csv"},
  };
  for (const auto& c : cases) {
    StartSave(c.row, dir_->filePath(QLatin1String(c.name)));
    Settle();
    QCOMPARE(Notice(), QLatin1String(c.notice));
    EXPECT_IDLE();
  }
  // Only the record cut short has a message of its own.
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Warning);

  // A save that cannot be written says it in its message alone.
  StartSave(1, dir_->filePath(QStringLiteral("missing/two.csv")));
  Settle();
  QCOMPARE(dialogs_->messages.size(), std::size_t{2});
  QVERIFY(dialogs_->messages[1].text.startsWith(QStringLiteral("Error File Write\n")));
  QVERIFY(Notice().isEmpty());
}

void WorkerFlowsTest::noticeGivesWayToTheNextHint() {
  korvan::build::Recording recording;
  recording.Add(SmallRecord(0, 5));
  Open(WriteFile(dir_->filePath(QStringLiteral("five.esd")), recording.bytes()));
  StartSave(0, dir_->filePath(QStringLiteral("five.csv")));
  Settle();
  QCOMPARE(Notice(), QStringLiteral("Saved 5 events in five.csv"));
  const auto* notice = window_->statusBar()->findChild<QLabel*>(QStringLiteral("StatusNotice"));
  QVERIFY(notice->isVisible());
  // The mouse on the Save button: its hint covers the notice; off it, the
  // notice is there again.
  auto* save = window_->findChild<QToolButton*>(QStringLiteral("ToolButton2"));
  QVERIFY(save != nullptr);
  QTest::mouseMove(save);
  QTRY_COMPARE_WITH_TIMEOUT(Hint(), QStringLiteral("Save current file"), kHangMs);
  QVERIFY(!notice->isVisible());
  QTest::mouseMove(List(), List()->rect().center());
  QTRY_VERIFY_WITH_TIMEOUT(Hint().isEmpty(), kHangMs);
  QVERIFY(notice->isVisible());
  QCOMPARE(Notice(), QStringLiteral("Saved 5 events in five.csv"));
  // The next operation begins without it.
  files_.HoldAt(Starting(kEntriesAt));
  StartSave(0, dir_->filePath(QStringLiteral("again.csv")));
  QVERIFY(files_.WaitUntilHeld());
  QVERIFY(Notice().isEmpty());
  files_.Release();
  Settle();
  QCOMPARE(Notice(), QStringLiteral("Saved 5 events in again.csv"));
}

void WorkerFlowsTest::stoppedSaveAllNamesTheFilesKept_data() {
  QTest::addColumn<QString>("where");
  QTest::addColumn<int>("complete");  // files finished before the stop
  QTest::addColumn<bool>("partial");  // whether the next one was begun
  QTest::newRow("during the first file") << "first" << 0 << true;
  QTest::newRow("as the second file begins") << "begins" << 1 << true;
  QTest::newRow("during the second file") << "second" << 1 << true;
}

void WorkerFlowsTest::stoppedSaveAllNamesTheFilesKept() {
  QFETCH(QString, where);
  QFETCH(int, complete);
  QFETCH(bool, partial);
  Open(all_);
  const QString folder = dir_->filePath(QStringLiteral("out"));
  const auto entryOf = [this](int row, std::uint32_t index) {
    return std::int64_t{allOffsets_[static_cast<std::size_t>(row)]} + 96 + 8 * std::int64_t{index};
  };
  if (where == QLatin1String("first")) files_.HoldAt(Starting(entryOf(0, kAllEvents / 2)));
  // Save All knows each record's name and share from its listing: the
  // record's header is read once, as its walk begins, after its file is made.
  if (where == QLatin1String("begins")) files_.HoldAt(NthHeaderRead(allOffsets_[1], 1));
  if (where == QLatin1String("second")) {
    files_.HoldAt(Starting(entryOf(1, kAllEvents / 2), entryOf(1, kAllEvents)));
  }
  StartSaveAll(folder);
  QVERIFY(files_.WaitUntilHeld());
  TProgressForm* form = window_->RecordingWindow();
  ExpectBusy(form, QStringLiteral("File Recording in progress"));
  if (QTest::currentTestFailed()) return;
  // One range over the whole run: each record's entries, plus one.
  QCOMPARE(form->CGauge1.MaxValue(), 3 * (std::int64_t{kAllEvents} + 1));
  if (complete > 0) QVERIFY(form->CGauge1.ProgressValue() >= kAllEvents);
  CloseProgressWindow(*form);
  files_.Release();
  Settle();

  QStringList files;
  for (int i = 0; i < complete + (partial ? 1 : 0); ++i) {
    files.append(QStringLiteral("0000%1_ESD_HBM.csv").arg(i + 1));
  }
  QCOMPARE(QDir(folder).entryList(QDir::Files), files);
  for (int i = 0; i < complete; ++i) {
    QCOMPARE(ReadFile(QDir(folder).filePath(files[i])), allCsv_[static_cast<std::size_t>(i)]);
  }
  QString notice = QStringLiteral("Stopped: %1 of 3 files saved in %2").arg(complete).arg(folder);
  QString message =
      QStringLiteral("Stopped: %1 of 3 files complete in %2.\n").arg(complete).arg(folder);
  if (partial) {
    const QByteArray csv = ReadFile(QDir(folder).filePath(files.last()));
    QVERIFY(csv.endsWith("\r\n"));
    QVERIFY(allCsv_[static_cast<std::size_t>(complete)].startsWith(csv));
    const QString events = QStringLiteral("%1 of 300,000 events")
                               .arg(QLocale(QLocale::English).toString(EventLines(csv)));
    QVERIFY(EventLines(csv) < kAllEvents);
    notice += QStringLiteral("; %1 is partial: %2").arg(files.last(), events);
    message += QStringLiteral("%1 is partial: %2 saved.").arg(files.last(), events);
  } else {
    message += QStringLiteral("No file is partial.");
  }
  QCOMPARE(Notice(), notice);
  QCOMPARE(dialogs_->messages, (std::vector<ShownMessage>{{message, MessageIcon::Warning}}));
  EXPECT_IDLE();
  QVERIFY(Action("FileSaveAll1")->isEnabled());
}

void WorkerFlowsTest::saveAllReadFailureEndsTheRun() {
  Open(all_);
  const QString folder = dir_->filePath(QStringLiteral("out"));
  // From entry 1,000 of list line 2's record to the next record in the file,
  // list line 1's.
  files_.FailAt(Touching(std::int64_t{allOffsets_[1]} + 96 + 8 * 1000, allOffsets_[0]));
  StartSaveAll(folder);
  Settle();
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("In %1:\n00002_ESD_HBM.csv: Disk read error! (%2: Input/output "
                               "error)")
                    .arg(folder, all_),
                MessageIcon::Error}}));
  QCOMPARE(Notice(), QStringLiteral("Not finished: 1 of 3 files saved in %1").arg(folder));
  QCOMPARE(EventLines(ReadFile(QDir(folder).filePath(QStringLiteral("00002_ESD_HBM.csv")))),
           qsizetype{1000});
  EXPECT_IDLE();
}

void WorkerFlowsTest::stoppedPreviewShowsNothing() {
  Open(long_);
  // Held at the first entries, then half way, the gauge told since.
  files_.HoldAt(Starting(kEntriesAt));
  StartPreview(0);
  QVERIFY(files_.WaitUntilHeld());
  files_.ReleaseAndHoldAt(Starting(kEntriesAt + 8 * (kLongEvents / 2)));
  QVERIFY(files_.WaitUntilHeld());
  // A large record's read shows the recording window.
  TProgressForm* form = window_->RecordingWindow();
  ExpectBusy(form, QStringLiteral("File Recording in progress"));
  if (QTest::currentTestFailed()) return;
  QCOMPARE(form->CGauge1.MaxValue(), std::int64_t{kLongEvents});
  QVERIFY(form->CGauge1.ProgressValue() > 0);
  CloseProgressWindow(*form);
  files_.Release();
  Settle();
  QVERIFY(Previews().isEmpty());
  QVERIFY(dialogs_->messages.empty());
  QVERIFY(Notice().isEmpty());
  EXPECT_IDLE();

  // Not stopped, the same record's preview opens.
  StartPreview(0);
  Settle();
  QCOMPARE(Previews().size(), 1);
  QVERIFY(Previews()[0]->Note().startsWith(QStringLiteral("1,000,000 events")));
}

void WorkerFlowsTest::previewReadFailureShowsWhatWasRead() {
  Open(long_);
  files_.FailAt(Touching(kEntriesAt + 8 * 400'000));
  StartPreview(0);
  Settle();
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("Disk read error!\n%1: Input/output error").arg(long_),
                MessageIcon::Error}}));
  QCOMPARE(Previews().size(), 1);
  QVERIFY2(Previews()[0]->Note().contains(QStringLiteral("Disk read error!")),
           qPrintable(Previews()[0]->Note()));
  EXPECT_IDLE();
}

void WorkerFlowsTest::closingTheMainWindowStopsTheOperation_data() {
  QTest::addColumn<QString>("operation");
  QTest::addColumn<bool>("byExit");
  for (const char* operation : {"scan", "save", "workbook save", "Save All", "preview"}) {
    QTest::addRow("%s, close button", operation) << operation << false;
    QTest::addRow("%s, Exit", operation) << operation << true;
  }
}

void WorkerFlowsTest::closingTheMainWindowStopsTheOperation() {
  QFETCH(QString, operation);
  QFETCH(bool, byExit);
  const QString folder = dir_->filePath(QStringLiteral("out"));
  const QString out = dir_->filePath(QStringLiteral("long.csv"));
  const QString book = dir_->filePath(QStringLiteral("long.xlsx"));
  std::function<void()> start;
  if (operation == QLatin1String("scan")) {
    files_.HoldAt(Below(kHole / 2));
    start = [this] {
      dialogs_->openAnswers.push_back(big3_);
      Action("FileOpen1")->trigger();
    };
  } else if (operation == QLatin1String("Save All")) {
    Open(all_);
    // In list line 2's entries, which lie before line 1's record.
    files_.HoldAt(
        Starting(std::int64_t{allOffsets_[1]} + 96 + 8 * (kAllEvents / 2), allOffsets_[0]));
    start = [this, folder] { StartSaveAll(folder); };
  } else {
    Open(long_);
    files_.HoldAt(Starting(kEntriesAt + 8 * (kLongEvents / 2)));
    if (operation == QLatin1String("save")) {
      start = [this, out] { StartSave(0, out); };
    } else if (operation == QLatin1String("workbook save")) {
      // Over a file there, which stays.
      const std::vector<std::uint8_t> old{'o', 'l', 'd'};
      WriteFile(book, old);
      start = [this, book] {
        dialogs_->saveFormatAnswers.push_back(korvan::SaveFormat::Workbook);
        StartSave(0, book);
      };
    } else {
      start = [this] { StartPreview(0); };
    }
  }

  // A save asks first whether to stop with its file partial: Yes.
  const bool saving =
      operation.contains(QLatin1String("save")) || operation == QLatin1String("Save All");
  if (saving) dialogs_->yesNoAnswers.push_back(true);
  bool closed = false;
  bool goneAtOnce = false;
  const int status = RunApplication([&] {
    start();
    if (!files_.WaitUntilHeld()) return;
    TProgressForm* form = operation == QLatin1String("scan")
                              ? static_cast<TProgressForm*>(window_->AnalysisWindow())
                              : window_->RecordingWindow();
    if (form == nullptr || !form->isVisible()) return;
    if (byExit) {
      window_->FileExit1Execute();
    } else {
      window_->close();
    }
    // Both windows go at once; the worker stops at its next poll.
    goneAtOnce = !window_->isVisible() && !form->isVisible();
    closed = true;
    files_.Release();
  });
  QVERIFY2(closed, "the operation ended before the main window could be closed");
  QCOMPARE(status, 0);
  QVERIFY(goneAtOnce);
  const QString saved = operation == QLatin1String("save") ? QStringLiteral("long.csv")
                        : operation == QLatin1String("workbook save")
                            ? QStringLiteral("long.xlsx")
                            : QDir::toNativeSeparators(folder);
  const QString question =
      operation == QLatin1String("workbook save")
          ? QStringLiteral(
                "Saving %1 is not finished. Stop and give it up? A workbook is made "
                "only at its end: nothing of it is saved.")
          : QStringLiteral("Saving %1 is not finished. Stop and keep the part written?");
  QCOMPARE(dialogs_->questions, saving ? QStringList{question.arg(saved)} : QStringList{});
  QVERIFY(!window_->isVisible());
  // The application ends without a word about what was given up.
  QVERIFY(dialogs_->messages.empty());
  QVERIFY(Previews().isEmpty());
  EXPECT_IDLE();
  if (operation == QLatin1String("scan")) QCOMPARE(List()->count(), 0);
  if (operation == QLatin1String("save")) {
    const QByteArray csv = ReadFile(out);
    QVERIFY(csv.endsWith("\r\n"));
    QVERIFY(longCsv_.startsWith(csv));
    QVERIFY(EventLines(csv) < kLongEvents);
  }
  if (operation == QLatin1String("workbook save")) {
    // Given up: the file there before, and no scratch file or backup beside it.
    QCOMPARE(ReadFile(book), QByteArray("old"));
    QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("long.xlsx*")}, QDir::Files),
             QStringList{QStringLiteral("long.xlsx")});
  }
  if (operation == QLatin1String("Save All")) {
    QCOMPARE(ReadFile(QDir(folder).filePath(QStringLiteral("00001_ESD_HBM.csv"))), allCsv_[0]);
    const QByteArray partial = ReadFile(QDir(folder).filePath(QStringLiteral("00002_ESD_HBM.csv")));
    QVERIFY(partial.endsWith("\r\n"));
    QVERIFY(allCsv_[1].startsWith(partial));
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("00003_ESD_HBM.csv"))));
  }
}

// Closing the main window during a save asks first; No lets the save go on
// to its end, whole, and the window stays. Once it has ended, no question.
void WorkerFlowsTest::quittingDuringASaveAsksFirst() {
  Open(long_);
  const QString out = dir_->filePath(QStringLiteral("long.csv"));
  files_.HoldAt(Starting(kEntriesAt + 8 * (kLongEvents / 2)));
  StartSave(0, out);
  QVERIFY(files_.WaitUntilHeld());
  dialogs_->yesNoAnswers.push_back(false);
  window_->close();
  QCOMPARE(dialogs_->questions,
           QStringList{
               QStringLiteral("Saving long.csv is not finished. Stop and keep the part written?")});
  QVERIFY(window_->isVisible());
  TProgressForm* form = window_->RecordingWindow();
  QVERIFY(form != nullptr && form->isVisible());
  files_.Release();
  Settle();
  QCOMPARE(ReadFile(out), longCsv_);
  QCOMPARE(Notice(), QStringLiteral("Saved 1,000,000 events in long.csv"));
  EXPECT_IDLE();
  window_->close();
  QCOMPARE(dialogs_->questions.size(), 1);
  QVERIFY(!window_->isVisible());
}

// The application's end without the main window's close (its message loop
// left, then the window destroyed): the worker is stopped and waited for,
// and what it wrote is whole.
void WorkerFlowsTest::windowDestroyedDuringAnOperationWaitsForTheWorker() {
  Open(long_);
  const QString out = dir_->filePath(QStringLiteral("long.csv"));
  files_.HoldAt(Starting(kEntriesAt + 8 * 10'000));
  StartSave(0, out);
  QVERIFY(files_.WaitUntilHeld());
  // Let go while the window is being destroyed, once it has given the
  // operation up (its progress window hides then): the worker still runs then.
  TProgressForm* form = window_->RecordingWindow();
  QVERIFY(form != nullptr && form->isVisible());
  const OnHide release(*form, [this] { files_.Release(); });
  window_.reset();
  const QByteArray csv = ReadFile(out);
  QVERIFY(csv.endsWith("\r\n"));
  QVERIFY(longCsv_.startsWith(csv));
  QVERIFY(EventLines(csv) < kLongEvents);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    QVERIFY(qobject_cast<TProgressForm*>(top) == nullptr);
  }
  QVERIFY(dialogs_->messages.empty());
}

KORVAN_GUI_TEST_MAIN(WorkerFlowsTest)
#include "test_worker_flows.moc"
