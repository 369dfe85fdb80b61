// Preview and Save All driven from the main window with scripted dialogs: the
// preview shows the selected record's chart, read under the recording window;
// Save All writes what korvan-convert export --all writes, under one recording
// window, and a stop keeps what was finished.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineSeries>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/list_box.hpp"
#include "app/preview_window.hpp"
#include "app/progress_forms.hpp"
#include "app/sdi_main.hpp"
#include "chart/preview_chart.hpp"
#include "export/exporter.hpp"
#include "export/save_all.hpp"
#include "gui_test_main.hpp"
#include "recording/record_scanner.hpp"
#include "scripted_dialogs.hpp"
#include "tests/support/csv_values.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::app::MessageIcon;
using korvan::app::PreviewWindow;
using korvan::app::TListBox;
using korvan::app::TProgressForm;
using korvan::app::TSDIAppForm;
using korvan::app::test::EveryPass;
using korvan::app::test::ExpectedCsv;
using korvan::app::test::ReadFile;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::ShownMessage;
using korvan::app::test::WriteFile;
using korvan::chart::SeriesRole;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Every file of a folder by name, with its bytes.
QMap<QString, QByteArray> Contents(const QString& folder) {
  QMap<QString, QByteArray> files;
  for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
    files.insert(name, ReadFile(QDir(folder).filePath(name)));
  }
  return files;
}

// Counts the progress windows shown while it lives.
class ProgressWindowCount final : public QObject {
 public:
  ProgressWindowCount() { qApp->installEventFilter(this); }
  ~ProgressWindowCount() override { qApp->removeEventFilter(this); }
  QStringList captions;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* form = qobject_cast<TProgressForm*>(object)) captions.append(form->windowTitle());
    }
    return false;
  }
};

// A HBM record of `entries` entries, one a second, readings rising and falling.
korvan::build::Record LongRecord(std::uint32_t entries) {
  korvan::build::Record r(2);
  r.Levels(3000, 2000).Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260});
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint32_t t = i % 86400;
    const auto bcd = [](std::uint32_t v) {
      return static_cast<std::uint8_t>(v / 10 * 16 + v % 10);
    };
    r.AddEntry({static_cast<std::int16_t>(1100 + i % 1100), bcd(t % 60), bcd(t / 60 % 60),
                bcd(t / 3600), 0, 0});
  }
  return r;
}

}  // namespace

class PreviewAndSaveAllTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void previewWithoutASelectionWarns();
  void previewShowsTheSelectedRecordsChart();
  void previewOfAWideRecordIsReduced();
  void closingTheRecordingWindowStopsThePreview();
  void saveAllWritesWhatExportAllWrites();
  void saveAllCancelledWritesNothing();
  void saveAllReportsRecordsCutShort();
  void closingTheRecordingWindowStopsSaveAll();

 private:
  QAction* Action(const char* name) const {
    return window_->findChild<QAction*>(QLatin1String(name));
  }
  TListBox* List() const { return window_->findChild<TListBox*>(QStringLiteral("ListBox1")); }
  void Open(const QString& path) {
    dialogs_->openAnswers.push_back(path);
    Action("FileOpen1")->trigger();
  }
  void OpenDemo() { Open(WriteFile(dir_->filePath(QStringLiteral("demo.esd")), demo_)); }
  QList<PreviewWindow*> Previews() const { return window_->findChildren<PreviewWindow*>(); }
  void ExpectIdle() const {
    QVERIFY(window_->RecordingWindow() == nullptr);
    QVERIFY(window_->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  Bytes demo_ = korvan::build::DemoRecording();
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<TSDIAppForm> window_;
};

void PreviewAndSaveAllTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  dialogs_ = std::make_unique<ScriptedDialogs>();
  window_ = std::make_unique<TSDIAppForm>(*dialogs_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void PreviewAndSaveAllTest::cleanup() {
  window_.reset();
  dialogs_.reset();
  dir_.reset();
}

void PreviewAndSaveAllTest::previewWithoutASelectionWarns() {
  OpenDemo();
  QTest::keySequence(window_.get(), QKeySequence(Qt::CTRL | Qt::Key_P));
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("Choose the record to preview"), MessageIcon::Warning}}));
  QVERIFY(Previews().isEmpty());
}

void PreviewAndSaveAllTest::previewShowsTheSelectedRecordsChart() {
  OpenDemo();
  // List line 12: the HBM record that runs past midnight.
  List()->setCurrentRow(11);
  ProgressWindowCount progress;
  QTest::keySequence(window_.get(), QKeySequence(Qt::CTRL | Qt::Key_P));
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(progress.captions, QStringList{QStringLiteral("File Recording in progress")});
  ExpectIdle();

  const auto previews = Previews();
  QCOMPARE(previews.size(), 1);
  PreviewWindow* preview = previews[0];
  QVERIFY(preview->isVisible());
  QVERIFY(preview->isWindow());
  QCOMPARE(preview->windowTitle(), QStringLiteral("Preview of record 00012 (ESD_HBM)"));
  QCOMPARE(preview->Note(), QStringLiteral("5 events"));

  // The chart's line holds the CSV's values at their times, past midnight.
  const auto csv = korvan::testing::CsvEvents(ExpectedCsv(demo_, 11).toStdString());
  QList<QPointF> points;
  for (QAbstractSeries* s : preview->Chart()->series()) {
    const auto* described = preview->Chart()->Described(s);
    if (described != nullptr && described->role == SeriesRole::Line) {
      points += static_cast<QXYSeries*>(s)->points();
    }
  }
  QCOMPARE(points.size(), static_cast<qsizetype>(csv.size()));
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const QPointF p = points[static_cast<qsizetype>(i)];
    QVERIFY(korvan::testing::PrintsAs(p.y(), csv[i].fields[0]));
    QCOMPARE(std::fmod(p.x(), 86400.0), csv[i].timeOfDay);
  }
  QVERIFY(points.last().x() > 86400);

  // Another preview opens beside it; closing one deletes it.
  List()->setCurrentRow(0);
  Action("FilePreview1")->trigger();
  QCOMPARE(Previews().size(), 2);
  preview->close();
  QTRY_COMPARE(Previews().size(), 1);
  QCOMPARE(Previews()[0]->windowTitle(), QStringLiteral("Preview of record 00001 (RF)"));
}

void PreviewAndSaveAllTest::previewOfAWideRecordIsReduced() {
  korvan::build::Recording file;
  file.Add(LongRecord(200'000));
  Open(WriteFile(dir_->filePath(QStringLiteral("wide.esd")), file.bytes()));
  List()->setCurrentRow(0);
  Action("FilePreview1")->trigger();
  QCOMPARE(Previews().size(), 1);
  const PreviewWindow* preview = Previews()[0];
  QVERIFY(preview->Note().startsWith(
      QStringLiteral("200000 events, each pixel column drawn as its lowest and highest value")));
  qsizetype points = 0;
  for (QAbstractSeries* s : preview->Chart()->series()) {
    points += static_cast<QXYSeries*>(s)->count();
  }
  QVERIFY(points <= 2 * PreviewWindow::kWidth * 4);  // a screen of any density up to 4
  QVERIFY(points >= PreviewWindow::kWidth);
  ExpectIdle();
}

void PreviewAndSaveAllTest::closingTheRecordingWindowStopsThePreview() {
  korvan::build::Recording file;
  file.Add(LongRecord(4'000'000));
  Open(WriteFile(dir_->filePath(QStringLiteral("long.esd")), file.bytes()));
  List()->setCurrentRow(0);
  bool closed = false;
  const EveryPass closer([&] {
    // Once the read is under way: the window's activation comes first.
    TProgressForm* form = window_->RecordingWindow();
    if (form == nullptr || !form->isVisible() || form->CGauge1.ProgressValue() == 0) return false;
    form->close();
    closed = true;
    return true;
  });
  Action("FilePreview1")->trigger();
  QVERIFY2(closed, "the read ended before its window could be closed");
  QVERIFY(Previews().isEmpty());
  QVERIFY(dialogs_->messages.empty());
  ExpectIdle();
}

void PreviewAndSaveAllTest::saveAllWritesWhatExportAllWrites() {
  const QString recording = WriteFile(dir_->filePath(QStringLiteral("demo.esd")), demo_);
  // In both folders an earlier file of one of the names, to become its backup.
  const QString window = dir_->filePath(QStringLiteral("window"));
  const QString command = dir_->filePath(QStringLiteral("command"));
  for (const QString& folder : {window, command}) {
    QVERIFY(QDir().mkpath(folder));
    WriteFile(QDir(folder).filePath(QStringLiteral("00003_RF.csv")), Bytes{'o', 'l', 'd'});
  }

  Open(recording);
  dialogs_->folderAnswers.push_back(window);
  ProgressWindowCount progress;
  Action("FileSaveAll1")->trigger();
  QCOMPARE(dialogs_->folderQuestions, 1);
  QVERIFY(dialogs_->messages.empty());
  // One recording window for the whole run.
  QCOMPARE(progress.captions, QStringList{QStringLiteral("File Recording in progress")});
  ExpectIdle();

  QProcess convert;
  convert.start(QStringLiteral(KORVAN_CONVERT),
                {QStringLiteral("export"), recording, QStringLiteral("--all"), QStringLiteral("-o"),
                 command, QStringLiteral("--quiet")});
  QVERIFY(convert.waitForFinished(60000));
  QCOMPARE(convert.exitCode(), 0);

  const auto saved = Contents(window);
  QCOMPARE(saved.size(), 15);  // 14 records and one backup
  QCOMPARE(saved.value(QStringLiteral("00003_RF.BAK")), QByteArray("old"));
  QCOMPARE(saved.keys(), Contents(command).keys());
  QVERIFY(saved == Contents(command));
  // Still the listed state, for the next command.
  QVERIFY(Action("FileSaveAll1")->isEnabled());
}

void PreviewAndSaveAllTest::saveAllCancelledWritesNothing() {
  OpenDemo();
  ProgressWindowCount progress;
  dialogs_->folderAnswers.push_back(QString());
  Action("FileSaveAll1")->trigger();
  QCOMPARE(dialogs_->folderQuestions, 1);
  QVERIFY(progress.captions.isEmpty());
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("demo.esd")});
}

void PreviewAndSaveAllTest::saveAllReportsRecordsCutShort() {
  // List line 1 is the last record in the file: 2 of its 10 events are there.
  korvan::build::Recording file;
  file.Add(LongRecord(3));
  file.Add(LongRecord(2).EventCount(10));
  Open(WriteFile(dir_->filePath(QStringLiteral("short.esd")), file.bytes()));
  const QString folder = dir_->filePath(QStringLiteral("out"));
  QVERIFY(QDir().mkpath(folder));
  dialogs_->folderAnswers.push_back(folder);
  Action("FileSaveAll1")->trigger();
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("00001_ESD_HBM.csv: Record cut short: 2 of 10 events"),
                MessageIcon::Warning}}));
  QCOMPARE(QDir(folder).entryList(QDir::Files),
           (QStringList{QStringLiteral("00001_ESD_HBM.csv"), QStringLiteral("00002_ESD_HBM.csv")}));

  // A folder that is not there: the first record's file cannot be written.
  dialogs_->messages.clear();
  dialogs_->folderAnswers.push_back(dir_->filePath(QStringLiteral("missing")));
  Action("FileSaveAll1")->trigger();
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("00001_ESD_HBM.csv: Error File Write"), MessageIcon::Error}}));
  ExpectIdle();
}

void PreviewAndSaveAllTest::closingTheRecordingWindowStopsSaveAll() {
  korvan::build::Recording file;
  for (int i = 0; i < 3; ++i) file.Add(LongRecord(1'000'000));
  const Bytes bytes = file.bytes();
  Open(WriteFile(dir_->filePath(QStringLiteral("three.esd")), bytes));
  const QString folder = dir_->filePath(QStringLiteral("out"));
  QVERIFY(QDir().mkpath(folder));
  const QString second = QDir(folder).filePath(QStringLiteral("00002_ESD_HBM.csv"));
  bool closed = false;
  // Closed once the second record's file has been begun.
  const EveryPass closer([&] {
    TProgressForm* form = window_->RecordingWindow();
    if (form == nullptr || !form->isVisible() || !QFileInfo::exists(second)) return false;
    form->close();
    closed = true;
    return true;
  });
  dialogs_->folderAnswers.push_back(folder);
  Action("FileSaveAll1")->trigger();
  QVERIFY2(closed, "Save All ended before its window could be closed");
  QVERIFY(dialogs_->messages.empty());
  ExpectIdle();

  QCOMPARE(QDir(folder).entryList(QDir::Files),
           (QStringList{QStringLiteral("00001_ESD_HBM.csv"), QStringLiteral("00002_ESD_HBM.csv")}));
  QCOMPARE(ReadFile(QDir(folder).filePath(QStringLiteral("00001_ESD_HBM.csv"))),
           ExpectedCsv(bytes, 0));
  const QByteArray partial = ReadFile(second);
  const QByteArray whole = ExpectedCsv(bytes, 1);
  QVERIFY(partial.size() < whole.size());
  QVERIFY(whole.startsWith(partial));
  QVERIFY(partial.endsWith("\r\n"));
}

KORVAN_GUI_TEST_MAIN(PreviewAndSaveAllTest)

#include "test_preview_and_save_all.moc"
