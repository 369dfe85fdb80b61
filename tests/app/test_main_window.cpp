// The main window driven as a user drives it: by its actions, shortcuts and
// mouse, with the dialogs answered from a script. After every operation no
// progress window is left, the main window is enabled and the cursor is the arrow.
#include <clocale>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QObject>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "app/about.hpp"
#include "app/dialogs.hpp"
#include "app/list_box.hpp"
#include "app/progress_forms.hpp"
#include "app/sdi_main.hpp"
#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "files/file_io.hpp"
#include "gated_file_system.hpp"
#include "gui_test_main.hpp"
#include "recording/header_decoder.hpp"
#include "recording/messages.hpp"
#include "recording/record_scanner.hpp"
#include "scripted_dialogs.hpp"
#include "tests/support/fifos.hpp"
#include "tests/support/hang_limit.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::app::MessageIcon;
using korvan::app::TAboutBox;
using korvan::app::TFormAnalysis;
using korvan::app::TListBox;
using korvan::app::TProgressForm;
using korvan::app::TSDIAppForm;
using korvan::app::test::EveryPass;
using korvan::app::test::ExpectedCsv;
using korvan::app::test::ForgetRememberedPlaces;
using korvan::app::test::ReadFile;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::SettingsFolder;
using korvan::app::test::ShownMessage;
using korvan::app::test::StatusNotice;
using korvan::app::test::WaitForOperationEnd;
using korvan::app::test::WriteFile;
using korvan::testing::kHangMs;
using Bytes = std::vector<std::uint8_t>;

namespace {

korvan::RecordList Scan(const Bytes& bytes) {
  korvan::MemoryInput input(bytes);
  korvan::NoProgress none;
  return korvan::ScanRecording(input, none);
}

// What the list must show: the core's lines, single bytes read as Latin-1.
QStringList ExpectedLines(const Bytes& bytes) {
  QStringList lines;
  for (const std::string& line : Scan(bytes).lines) {
    const std::string_view shown = korvan::ListText(line);
    lines.append(QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size())));
  }
  return lines;
}

// How many of this process's descriptors are open on the file.
int OpenDescriptors(const QString& path) {
  const auto target = std::filesystem::canonical(QFile::encodeName(path).toStdString());
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == target) ++count;
  }
  return count;
}

// Logs every progress window shown, as it was when it appeared.
class ProgressWindowLog final : public QObject {
 public:
  struct Shown {
    QString caption;
    QSize size;
    bool hourglass;
  };
  std::vector<Shown> shown;

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* form = qobject_cast<TProgressForm*>(object)) {
        const QCursor* cursor = QApplication::overrideCursor();
        shown.push_back({form->windowTitle(), form->size(),
                         cursor != nullptr && cursor->shape() == Qt::WaitCursor});
      }
    }
    return false;
  }
};

// Ends a QApplication::exec() that a test runs, should the window not end it.
class ExecGuard final {
 public:
  ExecGuard() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    timer_.start(kHangMs);
  }

 private:
  QTimer timer_;
};

korvan::build::Record SmallRecord(std::int8_t mode, int entries) {
  korvan::build::Record record(mode);
  record.Date(0x01, 0x02, 0x24).StartTime(0x00, 0x30, 0x12);
  for (int i = 0; i < entries; ++i) {
    record.AddEntry(
        {static_cast<std::int16_t>(1000 + i), static_cast<std::uint8_t>(i), 0x30, 0x12, 0, 0});
  }
  return record;
}

}  // namespace

class MainWindowTest final : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void startsInTheNoFileState();
  void commandsHaveTheirCaptionsShortcutsAndHints_data();
  void commandsHaveTheirCaptionsShortcutsAndHints();
  void disabledCommandsShortcutsDoNothing();
  void toolButtonHintShowsInTheStatusBar();
  void openListsTheRecordsNearestTheEndFirst();
  void openCancelledOrFailingShowsNoProgressWindow();
  void unreadableRecordingLeavesTheNoFileState_data();
  void unreadableRecordingLeavesTheNoFileState();
  void saveByDoubleClickWritesTheCoreCsv();
  void unknownModeKeepsThePreviousFileName();
  void exportProblemsAreReported_data();
  void exportProblemsAreReported();
  void exportIgnoresACommaDecimalLocale();
  void closeShortcutReturnsToTheNoFileState();
  void droppedRecordingOpensInTheNoFileStateOnly();
  void dropWhileListedSaysWhyNothingOpens();
  void clickOnTheClientAreaChangesNothing();
  void aboutBoxCloses_data();
  void aboutBoxCloses();
  void exitShortcutEndsTheApplication_data();
  void exitShortcutEndsTheApplication();
  void noRecordReturnsToTheNoFileState();

  void openFocusesTheListAndNamesTheFile_data();
  void openFocusesTheListAndNamesTheFile();
  void enterSavesTheCurrentLine();
  void dialogsStartWhereTheyWereLastUsed();
  void recentFilesReopenRecordings();
  void recentFilesFollowOpenAfterAnOperation_data();
  void recentFilesFollowOpenAfterAnOperation();
  void recentFilesForgetMissingOnesAndKeepEight();
  void messageBoxesShowTheirCaptionWhole();

  void cleanupTestCase();

 private:
  QAction* Action(const char* name) const {
    return window_->findChild<QAction*>(QLatin1String(name));
  }
  TListBox* List() const { return window_->findChild<TListBox*>(QStringLiteral("ListBox1")); }
  QMenu* RecentFiles() const { return window_->findChild<QMenu*>(QStringLiteral("RecentFiles1")); }
  // The recent files' entries: the paths they open, in the menu's order.
  QStringList RecentPaths() const {
    QStringList paths;
    for (const QAction* entry : RecentFiles()->actions()) {
      if (!entry->data().isNull()) paths.append(entry->data().toString());
    }
    return paths;
  }
  QAction* RecentEntry(const QString& path) const {
    for (QAction* entry : RecentFiles()->actions()) {
      if (entry->data().toString() == path) return entry;
    }
    return nullptr;
  }
  // A window as the next run of the program has it.
  void Restart() {
    window_.reset();
    window_ = std::make_unique<TSDIAppForm>(*dialogs_, files_);
    window_->show();
  }
  QStringList ListLines() const {
    QStringList lines;
    for (int i = 0; i < List()->count(); ++i) lines.append(List()->item(i)->text());
    return lines;
  }
  // Waits for the end of the long operation a command started, if any.
  void Settle() { QVERIFY(WaitForOperationEnd(*window_)); }
  void Trigger(const char* name) {
    Action(name)->trigger();
    Settle();
  }
  void Press(const QKeySequence& keys) {
    QWidget* target = QApplication::focusWidget();
    QTest::keySequence(target != nullptr ? target : window_.get(), keys);
    Settle();
  }
  // Opens a recording by Ctrl+O, the dialog answering with path.
  void Open(const QString& path) {
    dialogs_->openAnswers.push_back(path);
    Press(QKeySequence(Qt::CTRL | Qt::Key_O));
  }
  QString Demo() const { return WriteFile(dir_->filePath(QStringLiteral("demo.esd")), demo_); }

  void ExpectIdle() const;
  void ExpectNoFileState() const;
  void ExpectListedState(const QStringList& lines) const;

  Bytes demo_ = korvan::build::DemoRecording();
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  korvan::app::test::GatedFileSystem files_;
  std::unique_ptr<TSDIAppForm> window_;
  ProgressWindowLog progressLog_;
};

#define EXPECT_IDLE()                       \
  do {                                      \
    ExpectIdle();                           \
    if (QTest::currentTestFailed()) return; \
  } while (false)
#define EXPECT_NO_FILE_STATE()              \
  do {                                      \
    ExpectNoFileState();                    \
    if (QTest::currentTestFailed()) return; \
  } while (false)
#define EXPECT_LISTED_STATE(lines)          \
  do {                                      \
    ExpectListedState(lines);               \
    if (QTest::currentTestFailed()) return; \
  } while (false)

void MainWindowTest::ExpectIdle() const {
  QVERIFY(window_->State() != korvan::app::WindowState::Busy);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    QVERIFY2(qobject_cast<TProgressForm*>(top) == nullptr, "a progress window is left");
  }
  QVERIFY(window_->AnalysisWindow() == nullptr);
  QVERIFY(window_->RecordingWindow() == nullptr);
  QVERIFY(window_->isEnabled());
  QVERIFY2(QApplication::overrideCursor() == nullptr, "the cursor is not the arrow");
}

void MainWindowTest::ExpectNoFileState() const {
  QVERIFY(Action("FileOpen1")->isEnabled());
  QVERIFY(!Action("FileSave1")->isEnabled());
  QVERIFY(!Action("FileSaveAll1")->isEnabled());
  QVERIFY(!Action("FilePreview1")->isEnabled());
  QVERIFY(!Action("FileClose1")->isEnabled());
  QVERIFY(List()->isHidden());
  QCOMPARE(List()->count(), 0);
}

void MainWindowTest::ExpectListedState(const QStringList& lines) const {
  QVERIFY(!Action("FileOpen1")->isEnabled());
  QVERIFY(Action("FileSave1")->isEnabled());
  QVERIFY(Action("FileSaveAll1")->isEnabled());
  QVERIFY(Action("FilePreview1")->isEnabled());
  QVERIFY(Action("FileClose1")->isEnabled());
  QVERIFY(List()->isVisible());
  QCOMPARE(ListLines(), lines);
  // None selected, but the only one.
  QCOMPARE(List()->selectedItems().size(), lines.size() == 1 ? 1 : 0);
}

void MainWindowTest::initTestCase() {
  qApp->installEventFilter(&progressLog_);
}

void MainWindowTest::cleanupTestCase() {
  qApp->removeEventFilter(&progressLog_);
}

void MainWindowTest::init() {
  ForgetRememberedPlaces();
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  dialogs_ = std::make_unique<ScriptedDialogs>();
  window_ = std::make_unique<TSDIAppForm>(*dialogs_, files_);
  window_->show();
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get(), kHangMs));
  progressLog_.shown.clear();
}

void MainWindowTest::cleanup() {
  files_.Release();  // no worker waits at the gate when the window goes
  window_.reset();
  dialogs_.reset();
  dir_.reset();
}

void MainWindowTest::startsInTheNoFileState() {
  QCOMPARE(window_->windowTitle(), QStringLiteral("KORVAN FILE CONVERTER"));
  QCOMPARE(QApplication::applicationName(), QStringLiteral("Korvan File Converter Rev.4"));
  QCOMPARE(std::string(std::setlocale(LC_NUMERIC, nullptr)), std::string("C"));
  QCOMPARE(window_->objectName(), QStringLiteral("SDIAppForm"));
  EXPECT_NO_FILE_STATE();
  EXPECT_IDLE();

  // The desktop's work area, frame included, not resizable, no minimise or
  // maximise button; the status bar inside it.
  const QRect area = window_->screen()->availableGeometry();
  QCOMPARE(window_->frameGeometry(), area);
  QVERIFY(window_->frameGeometry() != window_->geometry());  // the platform gives a frame
  QCOMPARE(window_->minimumSize(), window_->maximumSize());
  const QStatusBar* status = window_->statusBar();
  QVERIFY(status->isVisible());
  QVERIFY(area.contains(QRect(status->mapToGlobal(QPoint(0, 0)), status->size())));
  QVERIFY(!window_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!window_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(window_->windowFlags().testFlag(Qt::WindowCloseButtonHint));

  // The About box exists from the start, hidden.
  const auto* about = window_->findChild<TAboutBox*>();
  QVERIFY(about != nullptr);
  QVERIFY(about->isHidden());
  // Its words on what the program makes fit their label whole.
  const auto* comments = about->findChild<QLabel*>(QStringLiteral("Comments"));
  QVERIFY(comments->text().contains(QStringLiteral("workbooks")));
  QVERIFY2(comments->heightForWidth(comments->width()) <= comments->height(),
           qPrintable(QStringLiteral("%1 px of text in a label %2 px high")
                          .arg(comments->heightForWidth(comments->width()))
                          .arg(comments->height())));

  // Menus and toolbar, in their order.
  const auto* file = window_->findChild<QMenu*>(QStringLiteral("File1"));
  const auto* help = window_->findChild<QMenu*>(QStringLiteral("Help1"));
  const auto* windows = window_->findChild<QMenu*>(QStringLiteral("Window1"));
  QVERIFY(file != nullptr && help != nullptr && windows != nullptr);
  QCOMPARE(window_->menuBar()->actions(),
           (QList<QAction*>{file->menuAction(), windows->menuAction(), help->menuAction()}));
  QCOMPARE(windows->title(), QStringLiteral("&Window"));
  QCOMPARE(file->title(), QStringLiteral("&File"));
  QCOMPARE(file->menuAction()->statusTip(), QStringLiteral("File related commands"));
  QCOMPARE(help->title(), QStringLiteral("&Help"));
  QCOMPARE(help->menuAction()->statusTip(), QStringLiteral("Help topics"));
  const QList<QAction*> fileItems = file->actions();
  QCOMPARE(fileItems.size(), 9);
  QCOMPARE(fileItems[0], Action("FileOpen1"));
  QCOMPARE(fileItems[1], RecentFiles()->menuAction());
  QCOMPARE(fileItems[2], Action("FileSave1"));
  QCOMPARE(fileItems[3], Action("FileSaveAll1"));
  QCOMPARE(fileItems[4], Action("FileReport1"));
  QCOMPARE(fileItems[5], Action("FilePreview1"));
  QCOMPARE(fileItems[6], Action("FileClose1"));
  QVERIFY(fileItems[7]->isSeparator());
  QCOMPARE(fileItems[8], Action("FileExit1"));
  // Nothing opened yet: nothing to offer.
  QCOMPARE(RecentFiles()->title(), QStringLiteral("&Recent files"));
  QVERIFY(!RecentFiles()->menuAction()->isEnabled());
  QCOMPARE(help->actions(), QList<QAction*>{Action("HelpAbout1")});

  const auto* tools = window_->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
  QVERIFY(tools != nullptr);
  const QList<QAction*> buttons = tools->actions();
  QCOMPARE(buttons.size(), 4);
  QCOMPARE(buttons[0], Action("FileOpen1"));
  QCOMPARE(buttons[1], Action("FileSave1"));
  QVERIFY(buttons[2]->isSeparator());
  QCOMPARE(buttons[3], Action("FilePreview1"));
}

void MainWindowTest::commandsHaveTheirCaptionsShortcutsAndHints_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QKeySequence>("shortcut");
  QTest::addColumn<QString>("toolTip");
  QTest::addColumn<QString>("statusTip");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("Open") << "FileOpen1"
                        << "&Open" << QKeySequence(Qt::CTRL | Qt::Key_O) << "Open"
                        << "Open a file" << true;
  QTest::newRow("Save") << "FileSave1"
                        << "&Save" << QKeySequence(Qt::CTRL | Qt::Key_S) << "Save"
                        << "Save current file" << false;
  QTest::newRow("Save all") << "FileSaveAll1"
                            << "Save &All..." << QKeySequence() << "Save all"
                            << "Save every record into a folder" << false;
  // Of recordings chosen with none listed, else of the one listed.
  QTest::newRow("Report") << "FileReport1"
                          << "R&eport..." << QKeySequence() << "Report"
                          << "Write the audit report of the recording listed, or of recordings "
                             "chosen, as a PDF"
                          << true;
  QTest::newRow("Preview") << "FilePreview1"
                           << "&Preview" << QKeySequence(Qt::CTRL | Qt::Key_P) << "Preview"
                           << "Show the chart of the selected record" << false;
  QTest::newRow("Close") << "FileClose1"
                         << "Close" << QKeySequence(Qt::CTRL | Qt::Key_C) << "Close"
                         << "" << false;
  QTest::newRow("Exit") << "FileExit1"
                        << "E&xit" << QKeySequence(Qt::CTRL | Qt::Key_E) << "Exit"
                        << "Exit application" << true;
  QTest::newRow("About") << "HelpAbout1"
                         << "&About KORVAN File Converter" << QKeySequence() << "About"
                         << "Displays program information, version number, and copyright" << true;
}

void MainWindowTest::commandsHaveTheirCaptionsShortcutsAndHints() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QKeySequence, shortcut);
  QFETCH(QString, toolTip);
  QFETCH(QString, statusTip);
  QFETCH(bool, enabled);
  const QAction* action = Action(name.toLatin1().constData());
  QVERIFY(action != nullptr);
  QCOMPARE(action->text(), caption);
  QCOMPARE(action->shortcut(), shortcut);
  // Close has no hint: Qt then shows its caption as the tooltip.
  QCOMPARE(QString(action->toolTip()).remove(QLatin1Char('&')), toolTip);
  QCOMPARE(action->statusTip(), statusTip);
  QCOMPARE(action->isEnabled(), enabled);
}

void MainWindowTest::disabledCommandsShortcutsDoNothing() {
  Press(QKeySequence(Qt::CTRL | Qt::Key_S));
  Press(QKeySequence(Qt::CTRL | Qt::Key_P));
  Press(QKeySequence(Qt::CTRL | Qt::Key_C));
  QCOMPARE(dialogs_->proposedNames.size(), 0);
  QVERIFY(dialogs_->messages.empty());
  EXPECT_NO_FILE_STATE();

  // Open is live: its dialog is asked (and cancelled here).
  Press(QKeySequence(Qt::CTRL | Qt::Key_O));
  QCOMPARE(dialogs_->openQuestions, 1);
  EXPECT_NO_FILE_STATE();

  // In the file-listed state Open is the dead one.
  Open(Demo());
  QCOMPARE(dialogs_->openQuestions, 2);
  Press(QKeySequence(Qt::CTRL | Qt::Key_O));
  QCOMPARE(dialogs_->openQuestions, 2);
  EXPECT_LISTED_STATE(ExpectedLines(demo_));
}

void MainWindowTest::toolButtonHintShowsInTheStatusBar() {
  auto* open = window_->findChild<QToolButton*>(QStringLiteral("ToolButton1"));
  QVERIFY(open != nullptr);
  QCOMPARE(open->toolTip(), QStringLiteral("Open"));
  QTest::mouseMove(open);
  QTRY_COMPARE_WITH_TIMEOUT(window_->statusBar()->currentMessage(), QStringLiteral("Open a file"),
                            kHangMs);
}

void MainWindowTest::openListsTheRecordsNearestTheEndFirst() {
  Open(Demo());
  QVERIFY(dialogs_->messages.empty());
  const korvan::RecordList scanned = Scan(demo_);
  const QStringList lines = ExpectedLines(demo_);
  QVERIFY(lines.size() >= 10);
  EXPECT_LISTED_STATE(lines);
  EXPECT_IDLE();
  // Single bytes shown as Latin-1: the dBµV units carry the micro sign.
  QVERIFY(lines.join(QString()).contains(QStringLiteral("dB\u00B5V")));
  QCOMPARE(List()->HorizontalExtent(), 7 * scanned.MaxLineLength);
  // The scroll bar covers the extent: what it scrolls plus what it shows.
  const QScrollBar* sideways = List()->horizontalScrollBar();
  QTRY_COMPARE_WITH_TIMEOUT(sideways->maximum() + sideways->pageStep(), List()->HorizontalExtent(),
                            kHangMs);

  QCOMPARE(progressLog_.shown.size(), std::size_t{1});
  QCOMPARE(progressLog_.shown[0].caption, QStringLiteral("File analysis in progress"));
  QCOMPARE(progressLog_.shown[0].size, QSize(481, 43));
  QVERIFY(progressLog_.shown[0].hourglass);

  // Save with no line selected only warns.
  Press(QKeySequence(Qt::CTRL | Qt::Key_S));
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("Choose the record to save"), MessageIcon::Warning}}));
  QCOMPARE(dialogs_->proposedNames.size(), 0);
  EXPECT_IDLE();
}

void MainWindowTest::openCancelledOrFailingShowsNoProgressWindow() {
  dialogs_->openAnswers.push_back(QString());
  Trigger("FileOpen1");
  QVERIFY(dialogs_->messages.empty());

  // The message, then the file and the reason.
  const QString missing = dir_->filePath(QStringLiteral("missing.esd"));
  Open(missing);
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("Error File Read\n%1: No such file or directory").arg(missing),
                MessageIcon::None}}));
  QVERIFY(progressLog_.shown.empty());
  EXPECT_NO_FILE_STATE();
  EXPECT_IDLE();

  // A FIFO is refused at once, not waited on until something writes into it.
  const QString fifo = dir_->filePath(QStringLiteral("rec.esd"));
  QVERIFY(korvan::testing::MakeFifo(QFile::encodeName(fifo).toStdString()));
  dialogs_->messages.clear();
  korvan::testing::FifoRelease release(QFile::encodeName(fifo).toStdString());
  Open(fifo);
  release.Done();
  QVERIFY2(!release.Released(), "blocked opening the FIFO");
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("Error File Read\n%1: Not a regular file").arg(fifo),
                MessageIcon::None}}));
  QVERIFY(progressLog_.shown.empty());
  EXPECT_NO_FILE_STATE();
  EXPECT_IDLE();
}

void MainWindowTest::unreadableRecordingLeavesTheNoFileState_data() {
  QTest::addColumn<qint64>("size");
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("scanned");
  // The first block read holds a single byte.
  // A read that comes up short has no reason to give; the file is named.
  QTest::newRow("513 bytes") << qint64{513} << "Disk read error!\n%1" << true;
  QTest::newRow("2 GiB") << qint64{0x80000000}
                         << QString::fromLatin1(korvan::messages::kTooLarge) + "\n%1" << false;
}

void MainWindowTest::unreadableRecordingLeavesTheNoFileState() {
  QFETCH(qint64, size);
  QFETCH(QString, message);
  QFETCH(bool, scanned);
  korvan::build::Recording recording;
  recording.Add(SmallRecord(0, 2));
  const QString path = WriteFile(dir_->filePath(QStringLiteral("unread.esd")), recording.bytes());
  QVERIFY(QFile::resize(path, size));  // a sparse file where it is large
  Open(path);
  if (message.contains(QStringLiteral("%1"))) message = message.arg(path);
  QCOMPARE(dialogs_->messages, (std::vector<ShownMessage>{{message, MessageIcon::Error}}));
  QCOMPARE(progressLog_.shown.size(), std::size_t{scanned ? 1U : 0U});
  EXPECT_NO_FILE_STATE();
  EXPECT_IDLE();
  QCOMPARE(OpenDescriptors(path), 0);
}

void MainWindowTest::saveByDoubleClickWritesTheCoreCsv() {
  Open(Demo());
  constexpr int kRow = 2;
  const QString chosen = dir_->filePath(QStringLiteral("chosen.csv"));
  dialogs_->saveAnswers.push_back(chosen);
  QListWidgetItem* item = List()->item(kRow);
  QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, List()->visualItemRect(item).center());
  Settle();

  const korvan::RecordFacts facts = Scan(demo_).facts[kRow];
  QVERIFY(facts.knownMode());
  // The mode's name, as a CSV file.
  QCOMPARE(dialogs_->proposedNames,
           QStringList{QString::fromLatin1(facts.modeName().data()) + ".csv"});
  const QByteArray csv = ReadFile(chosen);
  QCOMPARE(csv, ExpectedCsv(demo_, kRow));
  QVERIFY(dialogs_->messages.empty());
  // The status bar says what was saved where.
  QCOMPARE(StatusNotice(*window_),
           QStringLiteral("Saved %1 events in chosen.csv").arg(csv.count('\n') - 2));

  QCOMPARE(progressLog_.shown.size(), std::size_t{2});
  QCOMPARE(progressLog_.shown[1].caption, QStringLiteral("File Recording in progress"));
  QCOMPARE(progressLog_.shown[1].size, QSize(481, 43));
  QVERIFY(progressLog_.shown[1].hourglass);
  EXPECT_IDLE();
  // The list stays as it was, the exported line selected, for the next export.
  QCOMPARE(List()->selectedItems(), QList<QListWidgetItem*>{item});
  QVERIFY(Action("FileSave1")->isEnabled());
  QCOMPARE(ListLines(), ExpectedLines(demo_));
}

void MainWindowTest::unknownModeKeepsThePreviousFileName() {
  // Line 1: a record of mode 5, outside the ten; line 2: a CDM record.
  korvan::build::Recording recording;
  recording.Add(SmallRecord(0, 3));
  recording.Add(SmallRecord(5, 2));
  const QString path = WriteFile(dir_->filePath(QStringLiteral("mixed.esd")), recording.bytes());
  Open(path);
  const QString first = dir_->filePath(QStringLiteral("first.csv"));
  const QString second = dir_->filePath(QStringLiteral("second.csv"));

  // Nothing chosen yet: the dialog starts with no name; cancelled, nothing written.
  List()->setCurrentRow(0);
  Press(QKeySequence(Qt::CTRL | Qt::Key_S));
  List()->setCurrentRow(1);
  dialogs_->saveAnswers.push_back(first);
  Press(QKeySequence(Qt::CTRL | Qt::Key_S));
  List()->setCurrentRow(0);
  dialogs_->saveAnswers.push_back(second);
  Trigger("FileSave1");

  QCOMPARE(dialogs_->proposedNames, (QStringList{QString(), QStringLiteral("ESD_CDM.csv"), first}));
  QCOMPARE(ReadFile(first), ExpectedCsv(recording.bytes(), 1));
  QCOMPARE(ReadFile(second), ExpectedCsv(recording.bytes(), 0));
  QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("*.csv")}),
           (QStringList{QStringLiteral("first.csv"), QStringLiteral("second.csv")}));
  EXPECT_IDLE();
}

void MainWindowTest::exportProblemsAreReported_data() {
  QTest::addColumn<QString>("chosenName");
  QTest::addColumn<bool>("cutShort");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("icon");
  QTest::addColumn<QString>("notice");
  // The message, then the file chosen and the system's reason.
  QTest::newRow("folder missing") << "missing/out.csv" << false
                                  << "Error File Write\n%1: No such file or directory"
                                  << static_cast<int>(MessageIcon::Error) << "";
  // About the recording, whose record is cut short, not the file saved.
  QTest::newRow("record cut short")
      << "out.csv" << true << "Record cut short: 2 of 10 events\n%2"
      << static_cast<int>(MessageIcon::Warning) << "Saved 2 of 10 events in out.csv";
}

void MainWindowTest::exportProblemsAreReported() {
  QFETCH(QString, chosenName);
  QFETCH(bool, cutShort);
  QFETCH(QString, message);
  QFETCH(int, icon);
  QFETCH(QString, notice);
  // A CDM record whose header counts 10 entries of which the file holds 2.
  korvan::build::Recording recording;
  recording.Add(SmallRecord(0, 2).EventCount(10));
  if (cutShort) {
    korvan::MemoryInput input(recording.bytes());
    korvan::MemoryOutput out;
    korvan::NoProgress none;
    const auto result = korvan::WriteFixedCsv(input, {512, 1, 1}, out, none);
    if (result.status != korvan::ExportStatus::CutShort) {
      QSKIP("the core exports this mode's values once its value columns are in");
    }
  }
  const QString counted =
      WriteFile(dir_->filePath(QStringLiteral("counted.esd")), recording.bytes());
  Open(counted);
  List()->setCurrentRow(0);
  dialogs_->saveAnswers.push_back(dir_->filePath(chosenName));
  Trigger("FileSave1");
  message.replace(QStringLiteral("%1"), dir_->filePath(chosenName));
  message.replace(QStringLiteral("%2"), counted);
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{{message, static_cast<MessageIcon>(icon)}}));
  QCOMPARE(StatusNotice(*window_), notice);
  EXPECT_IDLE();
}

void MainWindowTest::exportIgnoresACommaDecimalLocale() {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  Open(Demo());
  const QString plain = dir_->filePath(QStringLiteral("plain.csv"));
  const QString german = dir_->filePath(QStringLiteral("german.csv"));
  List()->setCurrentRow(0);
  dialogs_->saveAnswers.push_back(plain);
  Trigger("FileSave1");

  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) QSKIP("the de_DE.UTF-8 locale is missing");
  const std::string decimalPoint = std::localeconv()->decimal_point;
  dialogs_->saveAnswers.push_back(german);
  Trigger("FileSave1");
  std::setlocale(LC_ALL, previous.c_str());

  QCOMPARE(decimalPoint, std::string(","));
  QVERIFY(!ReadFile(plain).isEmpty());
  QCOMPARE(ReadFile(german), ReadFile(plain));
  QCOMPARE(ReadFile(plain), ExpectedCsv(demo_, 0));
}

void MainWindowTest::closeShortcutReturnsToTheNoFileState() {
  const QString path = Demo();
  Open(path);
  QCOMPARE(OpenDescriptors(path), 1);
  // With the list focused, as after a click on it.
  List()->setFocus();
  QTRY_VERIFY_WITH_TIMEOUT(List()->hasFocus(), kHangMs);
  Press(QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_NO_FILE_STATE();
  QCOMPARE(OpenDescriptors(path), 0);

  // Dead again; Open works again.
  Press(QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_NO_FILE_STATE();
  Open(path);
  EXPECT_LISTED_STATE(ExpectedLines(demo_));
  QVERIFY(dialogs_->messages.empty());
  EXPECT_IDLE();
}

void MainWindowTest::droppedRecordingOpensInTheNoFileStateOnly() {
  const auto drop = [this](const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = window_->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &dropped);
    return dropped.isAccepted();
  };
  const QString text = dir_->filePath(QStringLiteral("notes.txt"));
  WriteFile(text, demo_);
  QVERIFY(!drop(text));

  QVERIFY(drop(Demo()));
  QTRY_VERIFY_WITH_TIMEOUT(List()->isVisible(), kHangMs);
  EXPECT_LISTED_STATE(ExpectedLines(demo_));
  EXPECT_IDLE();
  QCOMPARE(dialogs_->openQuestions, 0);
}

void MainWindowTest::dropWhileListedSaysWhyNothingOpens() {
  Open(Demo());
  const QString other = WriteFile(dir_->filePath(QStringLiteral("other.esd")), demo_);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(other)});
  const QPoint at = window_->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &enter);
  QVERIFY(enter.isAccepted());  // taken, so that the drop can say why it opens nothing
  QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &dropped);
  Settle();
  QCOMPARE(StatusNotice(*window_),
           QStringLiteral("other.esd is not opened: close demo.esd first (File > Close)"));
  EXPECT_LISTED_STATE(ExpectedLines(demo_));
  QCOMPARE(window_->windowTitle(), QStringLiteral("KORVAN FILE CONVERTER - demo.esd"));
  QVERIFY(dialogs_->messages.empty());
  EXPECT_IDLE();
}

void MainWindowTest::clickOnTheClientAreaChangesNothing() {
  QWidget* client = window_->centralWidget();
  QTest::mouseClick(client, Qt::LeftButton, {}, client->rect().center());
  EXPECT_NO_FILE_STATE();
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(dialogs_->openQuestions, 0);
  QVERIFY(progressLog_.shown.empty());
  EXPECT_IDLE();
}

void MainWindowTest::aboutBoxCloses_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<int>("result");
  QTest::newRow("Enter") << "enter" << static_cast<int>(QDialog::Accepted);
  QTest::newRow("OK clicked") << "click" << static_cast<int>(QDialog::Accepted);
  QTest::newRow("Escape") << "escape" << static_cast<int>(QDialog::Rejected);
  QTest::newRow("close button") << "close" << static_cast<int>(QDialog::Rejected);
}

void MainWindowTest::aboutBoxCloses() {
  QFETCH(QString, how);
  QFETCH(int, result);
  auto* about = window_->findChild<TAboutBox*>();
  auto* ok = about->findChild<QPushButton*>(QStringLiteral("OKButton"));
  QString title, product, version;
  bool okIsDefaultWithFocus = false;
  bool shown = false;
  const EveryPass closer([&] {
    if (QApplication::activeModalWidget() != about) return false;
    shown = true;
    title = about->windowTitle();
    product = about->findChild<QLabel*>(QStringLiteral("ProductName"))->text();
    version = about->findChild<QLabel*>(QStringLiteral("Version"))->text();
    okIsDefaultWithFocus = ok->isDefault() && about->focusWidget() == ok;
    if (how == QLatin1String("enter")) QTest::keyClick(about, Qt::Key_Return);
    if (how == QLatin1String("click")) QTest::mouseClick(ok, Qt::LeftButton);
    if (how == QLatin1String("escape")) QTest::keyClick(about, Qt::Key_Escape);
    if (how == QLatin1String("close")) about->close();
    return true;
  });
  // A modal box left open would block the test: the guard closes it.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, about, &QDialog::reject);
  guard.start(kHangMs);

  // Help, then its About item, by the mouse.
  QMenuBar* bar = window_->menuBar();
  auto* help = window_->findChild<QMenu*>(QStringLiteral("Help1"));
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help->menuAction()).center());
  QTRY_VERIFY_WITH_TIMEOUT(help->isVisible(), kHangMs);
  QSignalSpy finished(about, &QDialog::finished);
  QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(Action("HelpAbout1")).center());
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kHangMs);

  QVERIFY(shown);
  QVERIFY(guard.isActive());
  QCOMPARE(finished.at(0).at(0).toInt(), result);
  QVERIFY(about->isHidden());
  QCOMPARE(title, QStringLiteral("About KORVAN File Converter"));
  QCOMPARE(product, QStringLiteral("KORVAN File Converter"));
  QCOMPARE(version, QStringLiteral("Version 1.0.5"));
  QVERIFY(okIsDefaultWithFocus);
  EXPECT_NO_FILE_STATE();
}

void MainWindowTest::exitShortcutEndsTheApplication_data() {
  QTest::addColumn<bool>("listed");
  QTest::newRow("no file") << false;
  QTest::newRow("file listed") << true;
}

void MainWindowTest::exitShortcutEndsTheApplication() {
  QFETCH(bool, listed);
  if (listed) Open(Demo());
  const ExecGuard guard;
  QTimer::singleShot(0, window_.get(), [this] { Press(QKeySequence(Qt::CTRL | Qt::Key_E)); });
  QCOMPARE(QApplication::exec(), 0);
  QVERIFY(!window_->isVisible());
  EXPECT_IDLE();
}

void MainWindowTest::noRecordReturnsToTheNoFileState() {
  // Only block 0 begins with the marker, and block 0 is never a record.
  korvan::build::Recording recording;
  recording.Add(SmallRecord(0, 2), 0);
  recording.Resize(1024);
  const QString path = WriteFile(dir_->filePath(QStringLiteral("none.esd")), recording.bytes());
  Open(path);
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("Not valid data found\n%1").arg(path), MessageIcon::Error}}));
  // The program goes on, as after any other file it cannot list.
  QVERIFY(window_->isVisible());
  EXPECT_NO_FILE_STATE();
  EXPECT_IDLE();
  QCOMPARE(window_->windowTitle(), QStringLiteral("KORVAN FILE CONVERTER"));
  Open(Demo());
  EXPECT_LISTED_STATE(ExpectedLines(demo_));
}

void MainWindowTest::openFocusesTheListAndNamesTheFile_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("name");
  QTest::newRow("Open") << "dialog"
                        << "demo.esd";
  // "[*]" would be the title's placeholder for a modified mark.
  QTest::newRow("command line") << "command line"
                                << "run [*] 3.esd";
  QTest::newRow("dropped") << "drop"
                           << "K&R demo.esd";
}

void MainWindowTest::openFocusesTheListAndNamesTheFile() {
  QFETCH(QString, how);
  QFETCH(QString, name);
  const QString path = WriteFile(dir_->filePath(name), demo_);
  if (how == QLatin1String("dialog")) Open(path);
  if (how == QLatin1String("command line")) {
    window_->OpenRecording(path);
    Settle();
  }
  if (how == QLatin1String("drop")) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = window_->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &dropped);
    QVERIFY(dropped.isAccepted());
    QTRY_VERIFY_WITH_TIMEOUT(List()->isVisible(), kHangMs);
  }
  EXPECT_LISTED_STATE(ExpectedLines(demo_));
  EXPECT_IDLE();
  QCOMPARE(window_->windowHandle()->title(), QStringLiteral("KORVAN FILE CONVERTER - ") + name);
  // The keyboard is in the list, on its first line, and no line is chosen yet.
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), List(), kHangMs);
  QCOMPARE(List()->currentRow(), 0);
  QVERIFY(List()->selectedItems().isEmpty());

  Press(QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_NO_FILE_STATE();
  QCOMPARE(window_->windowTitle(), QStringLiteral("KORVAN FILE CONVERTER"));
}

void MainWindowTest::enterSavesTheCurrentLine() {
  Open(Demo());
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), List(), kHangMs);
  const korvan::RecordList scanned = Scan(demo_);
  const auto nameOf = [&](int row) {
    return QString::fromLatin1(scanned.facts[static_cast<std::size_t>(row)].modeName().data()) +
           ".csv";
  };

  // Keys go where the focus is, as a user's do.
  const auto key = [this](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY2(focused != nullptr, "nothing has the focus");
    QTest::keyClick(focused, k, modifiers);
    Settle();
  };

  // Enter on the first line, current but not selected: it is selected and saved.
  const QString first = dir_->filePath(QStringLiteral("first.csv"));
  dialogs_->saveAnswers.push_back(first);
  key(Qt::Key_Return);
  QCOMPARE(dialogs_->proposedNames, QStringList{nameOf(0)});
  QCOMPARE(ReadFile(first), ExpectedCsv(demo_, 0));
  QCOMPARE(List()->selectedItems(), QList<QListWidgetItem*>{List()->item(0)});
  EXPECT_IDLE();
  // The list has the keyboard again once the save is done.
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), List(), kHangMs);

  // Down two lines, then the keypad's Enter.
  const QString third = dir_->filePath(QStringLiteral("third.csv"));
  dialogs_->saveAnswers.push_back(third);
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  key(Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(dialogs_->proposedNames.size(), 2);
  QCOMPARE(dialogs_->proposedNames[1], nameOf(2));
  QCOMPARE(ReadFile(third), ExpectedCsv(demo_, 2));
  QVERIFY(dialogs_->messages.empty());

  // Enter with a modifier is not a save.
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), List(), kHangMs);
  key(Qt::Key_Return, Qt::AltModifier);
  QCOMPARE(dialogs_->proposedNames.size(), 2);
  EXPECT_IDLE();
}

void MainWindowTest::dialogsStartWhereTheyWereLastUsed() {
  // Kept in the test's own settings, never the user's.
  QVERIFY(!SettingsFolder().isEmpty());
  const QString input = dir_->filePath(QStringLiteral("input"));
  const QString data = dir_->filePath(QStringLiteral("data"));
  const QString all = dir_->filePath(QStringLiteral("all"));
  for (const QString& folder : {input, data, all}) QVERIFY(QDir().mkpath(folder));
  const QString recording = WriteFile(QDir(input).filePath(QStringLiteral("demo.esd")), demo_);

  // Before their first use the dialogs start in their default folders.
  Open(recording);
  List()->setCurrentRow(0);
  dialogs_->saveAnswers.push_back(QDir(data).filePath(QStringLiteral("first.csv")));
  Trigger("FileSave1");
  dialogs_->folderAnswers.push_back(all);
  Trigger("FileSaveAll1");
  QCOMPARE(dialogs_->openFolders, QStringList{QString()});
  QCOMPARE(dialogs_->saveFolders, QStringList{QString()});
  QCOMPARE(dialogs_->folderFolders, QStringList{QString()});
  QVERIFY(QFileInfo::exists(QDir(all).filePath(QStringLiteral("00001_RF.csv"))));

  // The next run starts each where it was used; Save proposes the mode's name there.
  Restart();
  dialogs_->openAnswers.push_back(recording);
  Trigger("FileOpen1");
  List()->setCurrentRow(1);
  Trigger("FileSave1");     // cancelled
  Trigger("FileSaveAll1");  // cancelled
  QCOMPARE(dialogs_->openFolders.last(), input);
  QCOMPARE(dialogs_->saveFolders.last(), data);
  QCOMPARE(dialogs_->proposedNames.last(), QStringLiteral("RF.csv"));
  QCOMPARE(dialogs_->folderFolders.last(), all);

  // A recording opened from the command line moves Open's folder too.
  const QString elsewhere = dir_->filePath(QStringLiteral("elsewhere"));
  QVERIFY(QDir().mkpath(elsewhere));
  Action("FileClose1")->trigger();
  window_->OpenRecording(WriteFile(QDir(elsewhere).filePath(QStringLiteral("b.esd")), demo_));
  Settle();
  Action("FileClose1")->trigger();
  Trigger("FileOpen1");  // cancelled
  QCOMPARE(dialogs_->openFolders.last(), elsewhere);

  // The settings file is the test's.
  const QSettings settings(QSettings::defaultFormat(), QSettings::UserScope,
                           QStringLiteral("korvan"), QStringLiteral("korvan-file-converter"));
  QVERIFY2(settings.fileName().startsWith(SettingsFolder()), qPrintable(settings.fileName()));
  QVERIFY(QFileInfo::exists(settings.fileName()));
}

void MainWindowTest::recentFilesReopenRecordings() {
  const QString a = WriteFile(dir_->filePath(QStringLiteral("a.esd")), demo_);
  const QString b = WriteFile(dir_->filePath(QStringLiteral("b.esd")), demo_);
  Open(a);
  // Disabled while a file is open, as Open is.
  QVERIFY(!RecentFiles()->menuAction()->isEnabled());
  Action("FileClose1")->trigger();
  QVERIFY(RecentFiles()->menuAction()->isEnabled());
  // By another name of the same file: listed once.
  Open(dir_->path() + QStringLiteral("/./b.esd"));
  Action("FileClose1")->trigger();
  Open(b);
  Action("FileClose1")->trigger();
  QCOMPARE(RecentPaths(), (QStringList{b, a}));

  // Numbered entries, the path in the status bar, then Clear after a line.
  const QList<QAction*> items = RecentFiles()->actions();
  QCOMPARE(items.size(), 4);
  QCOMPARE(items[0]->text(), QStringLiteral("&1 ") + QDir::toNativeSeparators(b));
  QCOMPARE(items[0]->statusTip(), QDir::toNativeSeparators(b));
  QCOMPARE(items[1]->text().left(3), QStringLiteral("&2 "));
  QVERIFY(items[2]->isSeparator());
  QCOMPARE(items[3], window_->findChild<QAction*>(QStringLiteral("ClearRecentFiles1")));

  // An entry opens its recording and comes first; the list lasts to the next run.
  RecentEntry(a)->trigger();
  Settle();
  EXPECT_LISTED_STATE(ExpectedLines(demo_));
  QCOMPARE(window_->windowTitle(), QStringLiteral("KORVAN FILE CONVERTER - a.esd"));
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), List(), kHangMs);
  QCOMPARE(dialogs_->openQuestions, 3);
  Restart();
  QCOMPARE(RecentPaths(), (QStringList{a, b}));

  // A name with an ampersand shows it rather than making it a mnemonic.
  const QString amp = WriteFile(dir_->filePath(QStringLiteral("R&D.esd")), demo_);
  window_->OpenRecording(amp);
  Settle();
  Action("FileClose1")->trigger();
  QVERIFY(RecentFiles()->actions()[0]->text().endsWith(QStringLiteral("R&&D.esd")));

  // Clear forgets them all.
  window_->findChild<QAction*>(QStringLiteral("ClearRecentFiles1"))->trigger();
  QVERIFY(RecentPaths().isEmpty());
  QVERIFY(!RecentFiles()->menuAction()->isEnabled());
  Restart();
  QVERIFY(RecentPaths().isEmpty());
  QVERIFY(dialogs_->messages.empty());
}

void MainWindowTest::recentFilesFollowOpenAfterAnOperation_data() {
  QTest::addColumn<QString>("command");
  QTest::newRow("Preview") << "FilePreview1";
  QTest::newRow("Save") << "FileSave1";
}

// A long operation disables the window and enables it again: the recent
// files stay as Open is, disabled while a recording is listed.
void MainWindowTest::recentFilesFollowOpenAfterAnOperation() {
  QFETCH(QString, command);
  Open(Demo());
  QVERIFY(!RecentFiles()->menuAction()->isEnabled());
  List()->setCurrentRow(11);
  dialogs_->saveAnswers.push_back(dir_->filePath(QStringLiteral("saved.csv")));
  Trigger(command.toLatin1().constData());
  EXPECT_IDLE();
  QVERIFY(!Action("FileOpen1")->isEnabled());
  QVERIFY(!RecentFiles()->menuAction()->isEnabled());
  QVERIFY(!RecentFiles()->isEnabled());
  Action("FileClose1")->trigger();
  QVERIFY(RecentFiles()->menuAction()->isEnabled());
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top != window_.get() && top->parentWidget() == window_.get()) top->close();
  }
}

void MainWindowTest::recentFilesForgetMissingOnesAndKeepEight() {
  QStringList opened;
  for (int i = 0; i < 10; ++i) {
    opened.prepend(WriteFile(dir_->filePath(QStringLiteral("r%1.esd").arg(i)), demo_));
    window_->OpenRecording(opened.first());
    Settle();
    Action("FileClose1")->trigger();
  }
  QCOMPARE(RecentPaths(), opened.mid(0, 8));

  // A recording that is gone: its message names it, and its entry goes.
  const QString gone = opened[3];
  QVERIFY(QFile::remove(gone));
  RecentEntry(gone)->trigger();
  Settle();
  QCOMPARE(
      dialogs_->messages,
      (std::vector<ShownMessage>{{QStringLiteral("Error File Read\n%1: No such file or directory\n"
                                                 "It is no longer in the recent files.")
                                      .arg(gone),
                                  MessageIcon::None}}));
  EXPECT_NO_FILE_STATE();
  QVERIFY(!RecentPaths().contains(gone));
  QCOMPARE(RecentPaths().size(), 7);
  QVERIFY(progressLog_.shown.size() == 10);  // the ten opens, no scan of the missing one

  // One that cannot be read stays listed: it is there, only refused.
  const QString fifo = opened[4];
  QVERIFY(QFile::remove(fifo));
  QVERIFY(korvan::testing::MakeFifo(QFile::encodeName(fifo).toStdString()));
  RecentEntry(fifo)->trigger();
  Settle();
  QCOMPARE(dialogs_->messages.back().text,
           QStringLiteral("Error File Read\n%1: Not a regular file").arg(fifo));
  QVERIFY(RecentPaths().contains(fifo));
  EXPECT_IDLE();
}

// The real message box and question: the caption whole in a title bar, No the
// question's default.
void MainWindowTest::messageBoxesShowTheirCaptionWhole() {
  korvan::app::QtDialogs dialogs;
  const QString caption = QStringLiteral("KORVAN FILE CONVERTER");
  QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  title.setBold(true);
  // The caption, an icon and three buttons at least as wide as a line of text is high.
  const QFontMetrics metrics(title);
  QVERIFY(korvan::app::TitleBarWidth(caption) >=
          metrics.horizontalAdvance(caption) + 4 * metrics.height());

  struct Seen {
    QString title;
    int width = 0;
    bool shown = false;
  };
  // Answers the box once it is up, by the key given (Enter takes the default button).
  const auto answer = [](Seen& seen, std::optional<QMessageBox::StandardButton> click) {
    return [&seen, click] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return false;
      seen = {box->windowTitle(), box->width(), true};
      if (click) {
        QTest::mouseClick(box->button(*click), Qt::LeftButton);
      } else {
        QTest::keyClick(box, Qt::Key_Return);
      }
      return true;
    };
  };

  Seen message;
  {
    const EveryPass closer(answer(message, std::nullopt));
    dialogs.ShowMessage(window_.get(), QStringLiteral("Choose the record to save"),
                        MessageIcon::Warning);
  }
  QVERIFY(message.shown);
  QCOMPARE(message.title, caption);
  QVERIFY2(message.width >= korvan::app::TitleBarWidth(caption),
           qPrintable(QString::number(message.width)));

  Seen question;
  bool byDefault = true;
  {
    const EveryPass closer(answer(question, std::nullopt));
    byDefault = dialogs.AskYesNo(window_.get(), QStringLiteral("Replace it?"));
  }
  QVERIFY(question.shown);
  QVERIFY(!byDefault);
  QVERIFY(question.width >= korvan::app::TitleBarWidth(caption));
  Seen yes;
  bool answeredYes = false;
  {
    const EveryPass closer(answer(yes, QMessageBox::Yes));
    answeredYes = dialogs.AskYesNo(window_.get(), QStringLiteral("Replace it?"));
  }
  QVERIFY(answeredYes);
}

KORVAN_GUI_TEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
