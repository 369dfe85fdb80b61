// Preview and Save All driven from the main window with scripted dialogs: the
// preview shows the selected record's chart, read under the recording window,
// and previews cascade inside the work area; Save All writes what
// korvan-convert export --all writes, under one recording window, asks once
// before it replaces any file, and a stop keeps what was finished.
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
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/cascade.hpp"
#include "app/list_box.hpp"
#include "app/progress_forms.hpp"
#include "app/record_window.hpp"
#include "app/sdi_main.hpp"
#include "chart/preview_chart.hpp"
#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/save/save_all.hpp"
#include "gated_file_system.hpp"
#include "gui_test_main.hpp"
#include "recording/record_scanner.hpp"
#include "scripted_dialogs.hpp"
#include "tests/support/csv_values.hpp"
#include "tests/support/hang_limit.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::app::Cascade;
using korvan::app::MessageIcon;
using korvan::app::RecordWindow;
using korvan::app::TListBox;
using korvan::app::TProgressForm;
using korvan::app::TSDIAppForm;
using korvan::app::test::ExpectedCsv;
using korvan::app::test::ForgetRememberedPlaces;
using korvan::app::test::ReadFile;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::ShownMessage;
using korvan::app::test::StatusNotice;
using korvan::app::test::WaitForOperationEnd;
using korvan::app::test::WriteFile;
using korvan::chart::SeriesRole;
using korvan::testing::kHangMs;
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

  void previewWithoutASelectionWarnsButTheOnlyRecordIsSelected();
  void previewShowsTheSelectedRecordsChart();
  void previewOfAWideRecordIsReduced();
  void previewsCascadeInsideTheWorkArea();
  void cascadeFitsEveryScreen_data();
  void cascadeFitsEveryScreen();
  void saveAllWritesWhatExportAllWrites();
  void saveAllCancelledWritesNothing();
  void saveAllAsksOnceBeforeReplacing();
  void saveAllReportsRecordsCutShort();

 private:
  QAction* Action(const char* name) const {
    return window_->findChild<QAction*>(QLatin1String(name));
  }
  TListBox* List() const { return window_->findChild<TListBox*>(QStringLiteral("ListBox1")); }
  // Waits for the end of the long operation a command started, if any.
  void Settle() { QVERIFY(WaitForOperationEnd(*window_)); }
  void Trigger(const char* name) {
    Action(name)->trigger();
    Settle();
  }
  void Open(const QString& path) {
    dialogs_->openAnswers.push_back(path);
    Trigger("FileOpen1");
  }
  void OpenDemo() { Open(WriteFile(dir_->filePath(QStringLiteral("demo.esd")), demo_)); }
  QList<RecordWindow*> Previews() const { return window_->findChildren<RecordWindow*>(); }
  void ExpectIdle() const {
    QVERIFY(window_->State() != korvan::app::WindowState::Busy);
    QVERIFY(window_->RecordingWindow() == nullptr);
    QVERIFY(window_->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  Bytes demo_ = korvan::build::DemoRecording();
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  korvan::app::test::GatedFileSystem files_;
  std::unique_ptr<TSDIAppForm> window_;
};

void PreviewAndSaveAllTest::init() {
  ForgetRememberedPlaces();
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  dialogs_ = std::make_unique<ScriptedDialogs>();
  window_ = std::make_unique<TSDIAppForm>(*dialogs_, files_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get(), kHangMs));
}

void PreviewAndSaveAllTest::cleanup() {
  files_.Release();
  window_.reset();
  dialogs_.reset();
  dir_.reset();
}

void PreviewAndSaveAllTest::previewWithoutASelectionWarnsButTheOnlyRecordIsSelected() {
  OpenDemo();
  QTest::keySequence(window_.get(), QKeySequence(Qt::CTRL | Qt::Key_P));
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("Choose the record to preview"), MessageIcon::Warning}}));
  QVERIFY(Previews().isEmpty());

  // The only record of a recording is selected once it is listed: previewed at once.
  Action("FileClose1")->trigger();
  korvan::build::Recording one;
  one.Add(LongRecord(10));
  Open(WriteFile(dir_->filePath(QStringLiteral("one.esd")), one.bytes()));
  QCOMPARE(List()->selectedItems().size(), 1);
  QTest::keySequence(window_.get(), QKeySequence(Qt::CTRL | Qt::Key_P));
  Settle();
  QCOMPARE(dialogs_->messages.size(), 1U);
  QCOMPARE(Previews().size(), 1);
  QCOMPARE(Previews().constFirst()->windowTitle(), QString::fromUtf8("one.esd — 00001 ESD_HBM"));
}

void PreviewAndSaveAllTest::previewShowsTheSelectedRecordsChart() {
  OpenDemo();
  // List line 12: the HBM record that runs past midnight.
  List()->setCurrentRow(11);
  ProgressWindowCount progress;
  QTest::keySequence(window_.get(), QKeySequence(Qt::CTRL | Qt::Key_P));
  Settle();
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(progress.captions, QStringList{QStringLiteral("File Recording in progress")});
  ExpectIdle();

  const auto previews = Previews();
  QCOMPARE(previews.size(), 1);
  RecordWindow* preview = previews[0];
  QVERIFY(preview->isVisible());
  QVERIFY(preview->isWindow());
  QCOMPARE(preview->windowTitle(), QString::fromUtf8("demo.esd — 00012 ESD_HBM"));
  QCOMPARE(preview->Note(), QStringLiteral("5 events"));

  // The chart's stems hold the CSV's values at their times, past midnight.
  const auto csv = korvan::testing::CsvEvents(ExpectedCsv(demo_, 11).toStdString());
  QList<QPointF> points;
  for (QAbstractSeries* s : preview->Chart()->series()) {
    const auto* described = preview->Chart()->Described(s);
    if (described != nullptr && described->role == SeriesRole::Tops) {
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
  Trigger("FilePreview1");
  QCOMPARE(Previews().size(), 2);
  preview->close();
  QTRY_COMPARE_WITH_TIMEOUT(Previews().size(), 1, kHangMs);
  QCOMPARE(Previews()[0]->windowTitle(), QString::fromUtf8("demo.esd — 00001 RF"));
}

void PreviewAndSaveAllTest::previewOfAWideRecordIsReduced() {
  korvan::build::Recording file;
  file.Add(LongRecord(200'000));
  Open(WriteFile(dir_->filePath(QStringLiteral("wide.esd")), file.bytes()));
  List()->setCurrentRow(0);
  Trigger("FilePreview1");
  QCOMPARE(Previews().size(), 1);
  const RecordWindow* preview = Previews()[0];
  QVERIFY(preview->Note().startsWith(QStringLiteral(
      "200,000 events, each pixel column drawn as the band of its lowest to highest value with "
      "its mean")));
  // The events drawn: this ESD record's band of each pixel column's lowest
  // and highest value, not a block of stems, and the line of its means.
  qsizetype points = 0;
  qsizetype means = 0;
  for (QAbstractSeries* s : preview->Chart()->series()) {
    const auto* described = preview->Chart()->Described(s);
    if (described == nullptr) continue;
    QVERIFY(described->role != SeriesRole::Stems && described->role != SeriesRole::Tops);
    if (described->role == SeriesRole::Line) points += static_cast<QXYSeries*>(s)->count();
    if (described->role == SeriesRole::Mean) means += static_cast<QXYSeries*>(s)->count();
  }
  QVERIFY(points <= 2 * RecordWindow::kWidth * 4);  // a screen of any density up to 4
  QVERIFY(points >= RecordWindow::kWidth);
  QVERIFY(means >= RecordWindow::kWidth && means <= RecordWindow::kWidth * 4);
  ExpectIdle();
}

void PreviewAndSaveAllTest::previewsCascadeInsideTheWorkArea() {
  OpenDemo();
  const QRect area = window_->screen()->availableGeometry();
  const auto openPreview = [this](int row) -> RecordWindow* {
    List()->setCurrentRow(row);
    const qsizetype before = Previews().size();
    Action("FilePreview1")->trigger();
    if (!WaitForOperationEnd(*window_)) return nullptr;
    const auto previews = Previews();
    return previews.size() == before + 1 ? previews.last() : nullptr;
  };

  // Each a step right of and below the one before, back at the first where the
  // next would leave the work area; every frame inside it.
  QList<QPoint> corners;
  for (int i = 0; i < 6; ++i) {
    RecordWindow* preview = openPreview(i);
    QVERIFY(preview != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(preview, kHangMs));
    const QRect frame = preview->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("preview %1").arg(i)));
    corners.append(frame.topLeft());
  }
  const QPoint step = corners[1] - corners[0];
  QVERIFY(step.x() > 0 && step.x() == step.y());
  int wraps = 0;
  for (qsizetype i = 1; i < corners.size(); ++i) {
    if (corners[i] == corners[0]) {
      ++wraps;
    } else {
      QCOMPARE(corners[i] - corners[i - 1], step);
    }
  }
  QVERIFY2(wraps > 0, "six previews never reached the area's edge");

  // The next follows the newest one left open; with none open the cascade begins again.
  Previews().last()->close();
  QTRY_COMPARE_WITH_TIMEOUT(Previews().size(), 5, kHangMs);
  QCOMPARE(openPreview(0)->frameGeometry().topLeft(), corners[4] + step);
  for (RecordWindow* preview : Previews()) preview->close();
  QTRY_VERIFY_WITH_TIMEOUT(Previews().isEmpty(), kHangMs);
  QCOMPARE(openPreview(0)->frameGeometry().topLeft(), corners[0]);
}

void PreviewAndSaveAllTest::cascadeFitsEveryScreen_data() {
  QTest::addColumn<QRect>("area");
  QTest::newRow("1024x600") << QRect(0, 0, 1024, 600);
  QTest::newRow("1600x1000 below a panel") << QRect(0, 32, 1600, 968);
  QTest::newRow("2560x1440 right of another screen") << QRect(1920, 0, 2560, 1440);
}

void PreviewAndSaveAllTest::cascadeFitsEveryScreen() {
  QFETCH(QRect, area);
  const Cascade cascade{area, QMargins(1, 20, 1, 1)};
  const QSize preferred(RecordWindow::kWidth, RecordWindow::kHeight);
  const QSize size = cascade.FittedSize(preferred);
  QVERIFY(size.width() <= preferred.width() && size.height() <= preferred.height());
  // A screen with room keeps the preferred size.
  if (area.width() >= 1600) QCOMPARE(size, preferred);

  std::optional<QPoint> previous;
  QList<QPoint> corners;
  for (int i = 0; i < 40; ++i) {
    const QPoint at = cascade.NextFramePosition(size, previous);
    QVERIFY2(area.contains(QRect(at, size.grownBy(cascade.frame))), qPrintable(QString::number(i)));
    corners.append(at);
    previous = at;
  }
  // Room for a few windows before the cascade begins again.
  const qsizetype again = corners.indexOf(corners[0], 1);
  QVERIFY2(again >= 4, qPrintable(QString::number(again)));
  QCOMPARE(corners[1] - corners[0], QPoint(cascade.step, cascade.step));
  // A window moved out of the area is followed by the cascade's first place.
  QCOMPARE(cascade.NextFramePosition(size, area.bottomRight()), corners[0]);
}

void PreviewAndSaveAllTest::saveAllWritesWhatExportAllWrites() {
  const QString recording = WriteFile(dir_->filePath(QStringLiteral("demo.esd")), demo_);
  // In both folders an earlier file of one of the names, to become its backup.
  const QString window = dir_->filePath(QStringLiteral("window"));
  const QString command = dir_->filePath(QStringLiteral("command"));
  // The command line names its files after the recording too.
  const QString prefix = QStringLiteral("demo_");
  for (const QString& folder : {window, command}) {
    QVERIFY(QDir().mkpath(folder));
    WriteFile(QDir(folder).filePath((folder == command ? prefix : QString()) +
                                    QStringLiteral("00003_RF.csv")),
              Bytes{'o', 'l', 'd'});
  }

  Open(recording);
  dialogs_->folderAnswers.push_back(window);
  dialogs_->yesNoAnswers.push_back(true);  // replace 00003_RF.csv
  ProgressWindowCount progress;
  Trigger("FileSaveAll1");
  QCOMPARE(dialogs_->folderQuestions, 1);
  QCOMPARE(dialogs_->questions.size(), 1);
  QVERIFY(dialogs_->messages.empty());
  // One recording window for the whole run.
  QCOMPARE(progress.captions, QStringList{QStringLiteral("File Recording in progress")});
  ExpectIdle();

  QProcess convert;
  convert.start(QStringLiteral(KORVAN_CONVERT),
                {QStringLiteral("export"), recording, QStringLiteral("--all"), QStringLiteral("-o"),
                 command, QStringLiteral("--quiet")});
  QVERIFY(convert.waitForFinished(korvan::app::test::kOperationTimeoutMs));
  QCOMPARE(convert.exitCode(), 0);

  const auto saved = Contents(window);
  QCOMPARE(saved.size(), 15);  // 14 records and one backup
  QCOMPARE(saved.value(QStringLiteral("00003_RF.BAK")), QByteArray("old"));
  QMap<QString, QByteArray> written;
  const auto commandFiles = Contents(command);
  for (auto file = commandFiles.begin(); file != commandFiles.end(); ++file) {
    QVERIFY(file.key().startsWith(prefix));
    written.insert(file.key().mid(prefix.size()), file.value());
  }
  QCOMPARE(saved.keys(), written.keys());
  QVERIFY(saved == written);
  QCOMPARE(StatusNotice(*window_),
           QStringLiteral("Saved 14 files in %1; 1 file there before is kept as its backup")
               .arg(window));
  // Still the listed state, for the next command.
  QVERIFY(Action("FileSaveAll1")->isEnabled());
}

void PreviewAndSaveAllTest::saveAllCancelledWritesNothing() {
  OpenDemo();
  ProgressWindowCount progress;
  dialogs_->folderAnswers.push_back(QString());
  Trigger("FileSaveAll1");
  QCOMPARE(dialogs_->folderQuestions, 1);
  QVERIFY(progress.captions.isEmpty());
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("demo.esd")});
}

void PreviewAndSaveAllTest::saveAllAsksOnceBeforeReplacing() {
  OpenDemo();
  const QString folder = dir_->filePath(QStringLiteral("out"));
  QVERIFY(QDir().mkpath(folder));
  // Three of the names Save All gives the demo's 14 records, one of them a
  // broken link, and a file of another name.
  for (const char* name : {"00001_RF.csv", "00014_ESD_CDM.csv", "notes.csv"}) {
    WriteFile(QDir(folder).filePath(QLatin1String(name)), Bytes{'o', 'l', 'd'});
  }
  QVERIFY(QFile::link(QStringLiteral("gone"),
                      QDir(folder).filePath(QStringLiteral("00007_EMI_EF.csv"))));
  const auto before = Contents(folder);
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System);

  // No: nothing is touched, no progress window shown.
  ProgressWindowCount progress;
  dialogs_->folderAnswers.push_back(folder);
  dialogs_->yesNoAnswers.push_back(false);
  Trigger("FileSaveAll1");
  QCOMPARE(dialogs_->questions,
           QStringList{QStringLiteral("3 of the 14 files to be saved already exist in %1.\n"
                                      "Replace them? (Each old file is kept as its .BAK.)")
                           .arg(folder)});
  QVERIFY(progress.captions.isEmpty());
  QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::System), names);
  QVERIFY(Contents(folder) == before);

  // Yes: written, each replaced file kept as its backup.
  dialogs_->folderAnswers.push_back(folder);
  dialogs_->yesNoAnswers.push_back(true);
  Trigger("FileSaveAll1");
  QCOMPARE(dialogs_->questions.size(), 2);
  QCOMPARE(progress.captions.size(), 1);
  const auto saved = Contents(folder);
  QCOMPARE(saved.value(QStringLiteral("00001_RF.BAK")), QByteArray("old"));
  QCOMPARE(saved.value(QStringLiteral("00014_ESD_CDM.BAK")), QByteArray("old"));
  QCOMPARE(saved.value(QStringLiteral("notes.csv")), QByteArray("old"));
  QCOMPARE(saved.value(QStringLiteral("00002_RF.csv")), ExpectedCsv(demo_, 1));
  QVERIFY(dialogs_->messages.empty());

  // Now all of them are there, two with their older backup, which stays
  // while they are overwritten; an empty folder is not asked about.
  dialogs_->folderAnswers.push_back(folder);
  Trigger("FileSaveAll1");  // no answer left: No
  QCOMPARE(dialogs_->questions.last(),
           QStringLiteral("All 14 files to be saved already exist in %1.\n"
                          "Replace them? (2 of them are overwritten, their older .BAK kept; "
                          "each other old file is kept as its .BAK.)")
               .arg(folder));
  QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("00014_ESD_CDM.BAK"))));
  for (const QString& name : QDir(folder).entryList({QStringLiteral("0*.csv")}, QDir::Files)) {
    if (name != QLatin1String("00005_EMI_PD.csv"))
      QVERIFY(QFile::remove(QDir(folder).filePath(name)));
  }
  dialogs_->folderAnswers.push_back(folder);
  Trigger("FileSaveAll1");
  QCOMPARE(dialogs_->questions.last(),
           QStringLiteral("1 of the 14 files to be saved already exists in %1.\n"
                          "Replace it? (The old file is kept as its .BAK.)")
               .arg(folder));
  const QString empty = dir_->filePath(QStringLiteral("empty"));
  QVERIFY(QDir().mkpath(empty));
  dialogs_->folderAnswers.push_back(empty);
  Trigger("FileSaveAll1");
  QCOMPARE(dialogs_->questions.size(), 4);
  QCOMPARE(QDir(empty).entryList(QDir::Files).size(), 14);
  ExpectIdle();
}

void PreviewAndSaveAllTest::saveAllReportsRecordsCutShort() {
  // List line 1 is the last record in the file: 2 of its 10 events are there.
  korvan::build::Recording file;
  file.Add(LongRecord(3));
  file.Add(LongRecord(2).EventCount(10));
  const QString recording = WriteFile(dir_->filePath(QStringLiteral("short.esd")), file.bytes());
  Open(recording);
  const QString folder = dir_->filePath(QStringLiteral("out"));
  QVERIFY(QDir().mkpath(folder));
  dialogs_->folderAnswers.push_back(folder);
  Trigger("FileSaveAll1");
  // The folder, then each file that did not come out whole, with the
  // recording whose record is cut short.
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("In %1:\n00001_ESD_HBM.csv: Record cut short: 2 of 10 events (%2)")
                    .arg(folder, recording),
                MessageIcon::Warning}}));
  QCOMPARE(QDir(folder).entryList(QDir::Files),
           (QStringList{QStringLiteral("00001_ESD_HBM.csv"), QStringLiteral("00002_ESD_HBM.csv")}));
  QCOMPARE(StatusNotice(*window_),
           QStringLiteral("Saved 2 files in %1; 1 of them cut short").arg(folder));

  // A folder that is not there: the first record's file cannot be written.
  dialogs_->messages.clear();
  dialogs_->folderAnswers.push_back(dir_->filePath(QStringLiteral("missing")));
  Trigger("FileSaveAll1");
  QCOMPARE(dialogs_->messages,
           (std::vector<ShownMessage>{
               {QStringLiteral("In %1:\n00001_ESD_HBM.csv: Error File Write (No such file or "
                               "directory)")
                    .arg(dir_->filePath(QStringLiteral("missing"))),
                MessageIcon::Error}}));
  QCOMPARE(StatusNotice(*window_), QStringLiteral("Not finished: 0 of 2 files saved in %1")
                                       .arg(dir_->filePath(QStringLiteral("missing"))));
  QVERIFY(dialogs_->questions.isEmpty());
  ExpectIdle();
}

KORVAN_GUI_TEST_MAIN(PreviewAndSaveAllTest)

#include "test_preview_and_save_all.moc"
