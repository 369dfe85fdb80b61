// Save and Save All in each format, driven from the main window with scripted
// dialogs: the formats the Save dialog offers and the names it proposes in
// each, the files against what korvan-convert export writes of the same
// records, Save All's format question, the notice for a record without a
// calendar date, a stopped workbook; and the real dialogs: the Save dialog's
// name following its file type, Save All's question answered.
#include <cstdint>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/dialogs.hpp"
#include "app/list_box.hpp"
#include "app/progress_forms.hpp"
#include "app/save_formats.hpp"
#include "app/sdi_main.hpp"
#include "export/formats/output_format.hpp"
#include "export/save/save_flow.hpp"
#include "gated_file_system.hpp"
#include "gui_test_main.hpp"
#include "recording/layout.hpp"
#include "scripted_dialogs.hpp"
#include "tests/support/hang_limit.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::SaveFormat;
using korvan::app::MessageIcon;
using korvan::app::QtDialogs;
using korvan::app::SaveAnswer;
using korvan::app::TListBox;
using korvan::app::TSDIAppForm;
using korvan::app::test::ForgetRememberedPlaces;
using korvan::app::test::GatedFileSystem;
using korvan::app::test::ReadFile;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::ShownMessage;
using korvan::app::test::StatusNotice;
using korvan::app::test::WaitForOperationEnd;
using korvan::app::test::WriteFile;
using korvan::testing::kHangMs;

Q_DECLARE_METATYPE(SaveFormat)

namespace {

// The formats this build offers, in the dialog's order: every format of the
// table that it writes.
std::vector<SaveFormat> ExpectedFormats() {
  std::vector<SaveFormat> formats;
  for (const korvan::OutputFormat& format : korvan::OutputFormats()) {
    if (format.available()) formats.push_back(format.id());
  }
  return formats;
}

// The formats offered besides the three these tests know by name, in order.
std::vector<SaveFormat> OtherFormats() {
  std::vector<SaveFormat> others;
  for (const SaveFormat format : ExpectedFormats()) {
    if (format != SaveFormat::Csv && format != SaveFormat::Workbook && format != SaveFormat::Tidy) {
      others.push_back(format);
    }
  }
  return others;
}

// korvan-convert with these arguments: whether it ended with status 0.
bool Convert(const QStringList& arguments) {
  QProcess convert;
  convert.start(QStringLiteral(KORVAN_CONVERT), arguments + QStringList{QStringLiteral("-q")});
  return convert.waitForFinished(korvan::app::test::kOperationTimeoutMs) &&
         convert.exitStatus() == QProcess::NormalExit && convert.exitCode() == 0;
}

QByteArray Unzip(const QStringList& arguments) {
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), arguments);
  if (!unzip.waitForFinished(kHangMs) || unzip.exitCode() != 0) return {};
  return unzip.readAllStandardOutput();
}

// A workbook's parts by name, with their bytes; without docProps/core.xml,
// which holds the time the workbook was made.
QMap<QString, QByteArray> WorkbookParts(const QString& file) {
  QMap<QString, QByteArray> parts;
  const QByteArray listing = Unzip({QStringLiteral("-Z1"), file});
  for (const QByteArray& name : listing.split('\n')) {
    if (name.isEmpty() || name == "docProps/core.xml") continue;
    parts.insert(QString::fromUtf8(name),
                 Unzip({QStringLiteral("-p"), file, QString::fromUtf8(name)}));
  }
  return parts;
}

// The same file as korvan-convert's: the same bytes, or for a workbook the
// same parts.
bool SameOutput(const QString& window, const QString& command, SaveFormat format) {
  if (format != SaveFormat::Workbook) return ReadFile(window) == ReadFile(command);
  const auto parts = WorkbookParts(window);
  return !parts.isEmpty() && parts == WorkbookParts(command);
}

QString Ending(SaveFormat format) {
  return korvan::app::FormatSuffix(format);
}

// A record of `entries` events, one a second from 08:00:00, dated by BCD bytes.
korvan::build::Record DatedRecord(std::int8_t mode, std::uint32_t entries, std::uint8_t day,
                                  std::uint8_t month) {
  korvan::build::Record r(mode);
  r.Levels(3000, 2000).Date(day, month, 0x45).StartTime(0x00, 0x00, 0x08);
  r.Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260});
  const auto bcd = [](std::uint32_t v) { return static_cast<std::uint8_t>(v / 10 * 16 + v % 10); };
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint32_t t = 8 * 3600 + i % 57600;
    r.AddEntry({static_cast<std::int16_t>(1100 + i % 1100), bcd(t % 60), bcd(t / 60 % 60),
                bcd(t / 3600), 0, 0});
  }
  return r;
}

}  // namespace

class SaveFormatsTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void saveOffersTheFormatsAndProposesNamesInThem();
  void eachFormatSavesWhatExportSaves_data();
  void eachFormatSavesWhatExportSaves();
  void saveAllAsksForTheFormatFirst_data();
  void saveAllAsksForTheFormatFirst();
  void saveAllFormatCancelledAsksNothingMore();
  void recordWithoutACalendarDateIsSaidInTheNotice_data();
  void recordWithoutACalendarDateIsSaidInTheNotice();
  void stoppedWorkbookKeepsItsRowsAndSaysSo_data();
  void stoppedWorkbookKeepsItsRowsAndSaysSo();
  void saveDialogNameFollowsItsFileType();
  void typedEndingChoosesTheFormat_data();
  void typedEndingChoosesTheFormat();
  void windowSavesTheFormatOfTheTypedName();
  void saveAllQuestionAnswersTheFormatChosen();
  void saveSaysWhatBecomesOfTheFileThere();

 private:
  QAction* Action(const char* name) const {
    return window_->findChild<QAction*>(QLatin1String(name));
  }
  TListBox* List() const { return window_->findChild<TListBox*>(QStringLiteral("ListBox1")); }
  void Settle() { QVERIFY(WaitForOperationEnd(*window_)); }
  void Open(const QString& path) {
    dialogs_->openAnswers.push_back(path);
    Action("FileOpen1")->trigger();
    Settle();
  }
  QString Demo() const {
    return WriteFile(dir_->filePath(QStringLiteral("demo.esd")), korvan::build::DemoRecording());
  }
  // Saves list line `row` into `out`, chosen in `format`.
  void Save(int row, const QString& out, SaveFormat format) {
    List()->setCurrentRow(row);
    dialogs_->saveAnswers.push_back(out);
    dialogs_->saveFormatAnswers.push_back(format);
    Action("FileSave1")->trigger();
    Settle();
  }
  QString Notice() const { return StatusNotice(*window_); }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  GatedFileSystem files_;
  std::unique_ptr<TSDIAppForm> window_;
};

void SaveFormatsTest::init() {
  ForgetRememberedPlaces();
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  dialogs_ = std::make_unique<ScriptedDialogs>();
  files_.FailAt(nullptr);
  window_ = std::make_unique<TSDIAppForm>(*dialogs_, files_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get(), kHangMs));
}

void SaveFormatsTest::cleanup() {
  files_.Release();
  window_.reset();
  dialogs_.reset();
  dir_.reset();
}

void SaveFormatsTest::saveOffersTheFormatsAndProposesNamesInThem() {
  QCOMPARE(korvan::app::OfferedFormats(), ExpectedFormats());
  Open(Demo());
  // The CSV first and chosen at first; the name proposed is the mode's as a CSV file.
  Save(13, dir_->filePath(QStringLiteral("cdm_tidy.csv")), SaveFormat::Tidy);
  // The format chosen last is the next dialog's, with the names in it.
  Save(0, dir_->filePath(QStringLiteral("rf.csv")), SaveFormat::Csv);
  Save(11, dir_->filePath(QStringLiteral("hbm.csv")), SaveFormat::Csv);
  QCOMPARE(dialogs_->offeredFormats.size(), std::size_t{3});
  for (const auto& offered : dialogs_->offeredFormats) QCOMPARE(offered, ExpectedFormats());
  QCOMPARE(dialogs_->startFormats,
           (std::vector<SaveFormat>{SaveFormat::Csv, SaveFormat::Tidy, SaveFormat::Csv}));
  QCOMPARE(dialogs_->proposedNames,
           (QStringList{QStringLiteral("ESD_CDM.csv"), QStringLiteral("RF_tidy.csv"),
                        QStringLiteral("ESD_HBM.csv")}));
  QVERIFY(dialogs_->messages.empty());
}

void SaveFormatsTest::eachFormatSavesWhatExportSaves_data() {
  QTest::addColumn<SaveFormat>("format");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("notice");
  // The earlier file's backup said once it is made.
  const auto kept = [](const char* saved, const char* name, const char* backup) {
    return QStringLiteral("%1; %2 was replaced; the file there before is kept as %3")
        .arg(QLatin1String(saved), QLatin1String(name), QLatin1String(backup));
  };
  QTest::newRow("CSV, CDM") << SaveFormat::Csv << 13
                            << kept("Saved 8 events in out.csv", "out.csv", "out.BAK");
  QTest::newRow("workbook, CDM") << SaveFormat::Workbook << 13
                                 << kept("Saved 8 events in out.xlsx", "out.xlsx", "out.xlsx.BAK");
  QTest::newRow("workbook, EIRP") << SaveFormat::Workbook << 3
                                  << kept("Saved 4 events in out.xlsx", "out.xlsx", "out.xlsx.BAK");
  QTest::newRow("tidy, CDM") << SaveFormat::Tidy << 13
                             << kept("Saved 8 events in out.csv", "out.csv", "out.csv.BAK");
  QTest::newRow("tidy, RF in dBm")
      << SaveFormat::Tidy << 2 << kept("Saved 5 events in out.csv", "out.csv", "out.csv.BAK");
}

void SaveFormatsTest::eachFormatSavesWhatExportSaves() {
  QFETCH(SaveFormat, format);
  QFETCH(int, row);
  QFETCH(QString, notice);
  if (format == SaveFormat::Workbook && !korvan::FormatOf(SaveFormat::Workbook).available()) {
    QSKIP("this build writes no workbooks");
  }
  const QString recording = Demo();
  Open(recording);
  // An earlier file of the name becomes its backup, as for the CSV.
  const QString out = dir_->filePath(QStringLiteral("out.") + Ending(format));
  QVERIFY(!WriteFile(out, std::vector<std::uint8_t>{'o', 'l', 'd'}).isEmpty());
  Save(row, out, format);
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(Notice(), notice);
  // Each format's backup is its own: out.BAK, out.xlsx.BAK, out.csv.BAK (tidy).
  const QString backup = QString::fromStdString(
      korvan::BackupPath(out.toStdString(), korvan::FormatOf(format).backup).string());
  QCOMPARE(QFileInfo(backup).fileName(), format == SaveFormat::Csv ? QStringLiteral("out.BAK")
                                         : format == SaveFormat::Workbook
                                             ? QStringLiteral("out.xlsx.BAK")
                                             : QStringLiteral("out.csv.BAK"));
  QCOMPARE(ReadFile(backup), QByteArray("old"));

  const QString command = dir_->filePath(QStringLiteral("command.") + Ending(format));
  QVERIFY(Convert({QStringLiteral("export"), recording, QStringLiteral("-r"),
                   QString::number(row + 1), QStringLiteral("--format"),
                   QString::fromLatin1(korvan::FormatOf(format).name.data()), QStringLiteral("-o"),
                   command}));
  QVERIFY(SameOutput(out, command, format));
}

void SaveFormatsTest::saveAllAsksForTheFormatFirst_data() {
  QTest::addColumn<SaveFormat>("format");
  QTest::newRow("CSV") << SaveFormat::Csv;
  QTest::newRow("workbook") << SaveFormat::Workbook;
  QTest::newRow("tidy") << SaveFormat::Tidy;
}

void SaveFormatsTest::saveAllAsksForTheFormatFirst() {
  QFETCH(SaveFormat, format);
  if (format == SaveFormat::Workbook && !korvan::FormatOf(SaveFormat::Workbook).available()) {
    QSKIP("this build writes no workbooks");
  }
  const QString recording = Demo();
  Open(recording);
  const QString folder = dir_->filePath(QStringLiteral("all"));
  QVERIFY(QDir().mkpath(folder));
  QString command = dir_->filePath(QStringLiteral("command"));
  dialogs_->saveAllFormatAnswers.push_back(format);
  QString target;
  if (format == SaveFormat::Csv) {
    dialogs_->folderAnswers.push_back(folder);
    target = folder;
    QVERIFY(QDir().mkpath(command));
  } else {
    target = QDir(folder).filePath(QStringLiteral("every.") + Ending(format));
    dialogs_->saveAnswers.push_back(target);
    command += QStringLiteral(".") + Ending(format);
  }
  Action("FileSaveAll1")->trigger();
  Settle();
  QCOMPARE(dialogs_->saveAllFormatQuestions, 1);
  QCOMPARE(dialogs_->saveAllStartFormats, std::vector<SaveFormat>{SaveFormat::Csv});
  QVERIFY(dialogs_->messages.empty());
  if (format == SaveFormat::Csv) {
    // A folder of files, as before.
    QCOMPARE(dialogs_->folderQuestions, 1);
    QVERIFY(dialogs_->proposedNames.isEmpty());
    QCOMPARE(Notice(), QStringLiteral("Saved 14 files in %1").arg(folder));
  } else {
    // One file, named after the recording, in that format alone.
    QCOMPARE(dialogs_->folderQuestions, 0);
    QCOMPARE(dialogs_->proposedNames,
             QStringList{format == SaveFormat::Workbook ? QStringLiteral("demo.xlsx")
                                                        : QStringLiteral("demo_tidy.csv")});
    QCOMPARE(dialogs_->offeredFormats, std::vector<std::vector<SaveFormat>>{{format}});
    QCOMPARE(Notice(), QStringLiteral("Saved 14 records in every.%1").arg(Ending(format)));
  }
  QVERIFY(Convert(
      {QStringLiteral("export"), recording, QStringLiteral("--all"), QStringLiteral("--format"),
       QString::fromLatin1(korvan::FormatOf(format).name.data()), QStringLiteral("-o"), command}));
  if (format == SaveFormat::Csv) {
    // The command line names its files after the recording too.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names.size(), 14);
    QStringList written;
    for (const QString& name : names) written.append(QStringLiteral("demo_") + name);
    QCOMPARE(written, QDir(command).entryList(QDir::Files, QDir::Name));
    for (const QString& name : names) {
      QVERIFY2(ReadFile(QDir(folder).filePath(name)) ==
                   ReadFile(QDir(command).filePath(QStringLiteral("demo_") + name)),
               qPrintable(name));
    }
  } else {
    QVERIFY(SameOutput(target, command, format));
  }

  // The next Save All starts with the format chosen.
  Action("FileSaveAll1")->trigger();  // cancelled at its next question
  QCOMPARE(dialogs_->saveAllStartFormats, (std::vector<SaveFormat>{SaveFormat::Csv, format}));
}

void SaveFormatsTest::saveAllFormatCancelledAsksNothingMore() {
  Open(Demo());
  dialogs_->saveAllFormatAnswers.push_back(std::nullopt);
  dialogs_->folderAnswers.push_back(dir_->path());
  dialogs_->saveAnswers.push_back(dir_->filePath(QStringLiteral("x.csv")));
  Action("FileSaveAll1")->trigger();
  QVERIFY(window_->State() != korvan::app::WindowState::Busy);
  QCOMPARE(dialogs_->saveAllFormatQuestions, 1);
  QCOMPARE(dialogs_->folderQuestions, 0);
  QVERIFY(dialogs_->proposedNames.isEmpty());
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("demo.esd")});
}

void SaveFormatsTest::recordWithoutACalendarDateIsSaidInTheNotice_data() {
  QTest::addColumn<SaveFormat>("format");
  QTest::addColumn<bool>("all");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("notice");
  const QString note =
      QStringLiteral("record 1: its date is no calendar date: the times are times of day alone");
  // Line 1 is dated 31 February, line 2 has a calendar date.
  QTest::newRow("tidy, undated") << SaveFormat::Tidy << false << 0
                                 << "Saved 3 events in out.csv; " + note;
  QTest::newRow("tidy, dated") << SaveFormat::Tidy << false << 1 << "Saved 2 events in out.csv";
  QTest::newRow("workbook, undated")
      << SaveFormat::Workbook << false << 0 << "Saved 3 events in out.xlsx; " + note;
  // The fixed CSV has times of day in any case.
  QTest::newRow("CSV, undated") << SaveFormat::Csv << false << 0 << "Saved 3 events in out.csv";
  QTest::newRow("Save All, tidy") << SaveFormat::Tidy << true << 0
                                  << "Saved 2 records in out.csv; " + note;
  QTest::newRow("Save All, CSV") << SaveFormat::Csv << true << 0 << "Saved 2 files in %1";
}

void SaveFormatsTest::recordWithoutACalendarDateIsSaidInTheNotice() {
  QFETCH(SaveFormat, format);
  QFETCH(bool, all);
  QFETCH(int, row);
  QFETCH(QString, notice);
  if (format == SaveFormat::Workbook && !korvan::FormatOf(SaveFormat::Workbook).available()) {
    QSKIP("this build writes no workbooks");
  }
  korvan::build::Recording recording;
  recording.Add(DatedRecord(2, 2, 0x14, 0x03));
  recording.Add(DatedRecord(0, 3, 0x31, 0x02));
  Open(WriteFile(dir_->filePath(QStringLiteral("dates.esd")), recording.bytes()));
  const QString out = dir_->filePath(QStringLiteral("out.") + Ending(format));
  if (all) {
    dialogs_->saveAllFormatAnswers.push_back(format);
    dialogs_->saveAnswers.push_back(out);
    const QString folder = dir_->filePath(QStringLiteral("all"));
    QVERIFY(QDir().mkpath(folder));
    dialogs_->folderAnswers.push_back(folder);
    notice = notice.arg(folder);
    Action("FileSaveAll1")->trigger();
    Settle();
  } else {
    Save(row, out, format);
  }
  QCOMPARE(Notice(), notice);
  QVERIFY(dialogs_->messages.empty());
}

void SaveFormatsTest::stoppedWorkbookKeepsItsRowsAndSaysSo_data() {
  QTest::addColumn<SaveFormat>("format");
  QTest::addColumn<bool>("all");
  QTest::newRow("workbook") << SaveFormat::Workbook << false;
  QTest::newRow("tidy") << SaveFormat::Tidy << false;
  QTest::newRow("Save All, workbook") << SaveFormat::Workbook << true;
}

void SaveFormatsTest::stoppedWorkbookKeepsItsRowsAndSaysSo() {
  QFETCH(SaveFormat, format);
  QFETCH(bool, all);
  if (format == SaveFormat::Workbook && !korvan::FormatOf(SaveFormat::Workbook).available()) {
    QSKIP("this build writes no workbooks");
  }
  constexpr std::uint32_t kEvents = 200'000;
  korvan::build::Recording recording;
  recording.Add(DatedRecord(2, 10, 0x14, 0x03));  // list line 2
  const std::int64_t longAt = recording.Add(DatedRecord(2, kEvents, 0x15, 0x03));
  Open(WriteFile(dir_->filePath(QStringLiteral("long.esd")), recording.bytes()));
  const QString out = dir_->filePath(QStringLiteral("long.") + Ending(format));
  // Held half way through the long record's entries.
  const std::int64_t half = longAt + 96 + 8 * std::int64_t{kEvents / 2};
  files_.HoldAt([half](std::int64_t at, std::size_t length) {
    return at <= half && half < at + static_cast<std::int64_t>(length);
  });
  dialogs_->saveAnswers.push_back(out);
  if (all) {
    dialogs_->saveAllFormatAnswers.push_back(format);
    Action("FileSaveAll1")->trigger();
  } else {
    List()->setCurrentRow(0);
    dialogs_->saveFormatAnswers.push_back(format);
    Action("FileSave1")->trigger();
  }
  QVERIFY(files_.WaitUntilHeld());
  QVERIFY(window_->RecordingWindow() != nullptr);
  // Stopped; a workbook is then made, and copied into the file chosen.
  const bool book = format == SaveFormat::Workbook && !all;
  if (book) files_.HoldFirstWriteTo(QFile::encodeName(out).toStdString());
  window_->RecordingWindow()->close();
  files_.Release();
  if (book) {
    // While it is made, the window says so.
    QVERIFY(files_.WaitUntilHeld());
    QCOMPARE(Notice(), QStringLiteral("Finishing the workbook (rows written so far)…"));
    files_.Release();
  }
  Settle();

  // The rows of the events saved: in the workbook's sheet, or the tidy CSV's
  // lines (one a value, after its header line).
  qsizetype saved = 0;
  if (format == SaveFormat::Workbook) {
    const QMap<QString, QByteArray> parts = WorkbookParts(out);
    // Save All's first sheet lists the records, its second holds their
    // statistics; the long record's is next.
    const QString sheet = all ? QStringLiteral("xl/worksheets/sheet3.xml")
                              : QStringLiteral("xl/worksheets/sheet1.xml");
    QVERIFY2(parts.contains(sheet), "the workbook is made of the rows written");
    saved = parts.value(sheet).count("<row ") - 2;
  } else {
    saved = ReadFile(out).count('\n') - 1;
  }
  // No row of an entry read after the stop. The workbook's one walk has taken
  // every entry before the held read; the tidy CSV keeps the blocks its
  // writers had written when the stop came (none, where they had not yet).
  QVERIFY2(saved <= kEvents / 2 && (format == SaveFormat::Tidy || saved > 0),
           qPrintable(QString::number(saved)));
  const QString events =
      QStringLiteral("%1 of 200,000 events").arg(QLocale(QLocale::English).toString(saved));
  if (all) {
    QCOMPARE(Notice(), QStringLiteral("Stopped: 0 of 2 records saved in long.xlsx; it is partial: "
                                      "%1 of record 1")
                           .arg(events));
    QCOMPARE(dialogs_->messages,
             (std::vector<ShownMessage>{
                 {QStringLiteral("Stopped: 0 of 2 records complete in %1.\nRecord 1 is partial: "
                                 "%2 saved.")
                      .arg(out, events),
                  MessageIcon::Warning}}));
  } else {
    QCOMPARE(Notice(), QStringLiteral("Stopped: %1 saved in %2; the file is partial")
                           .arg(events, QFileInfo(out).fileName()));
    QVERIFY(dialogs_->messages.empty());
  }
}

void SaveFormatsTest::saveDialogNameFollowsItsFileType() {
  // The real dialog, answered by a user's clicks once it is up.
  QtDialogs dialogs;
  const std::vector<SaveFormat> formats = korvan::app::OfferedFormats();
  QStringList names;  // the name in the dialog after each choice of type
  QStringList filters;
  const auto choose = [&](QFileDialog& dialog, SaveFormat format) {
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (types == nullptr || name == nullptr) return;
    // The user goes to the list of types, away from the name.
    types->setFocus();
    const int index = types->findText(korvan::app::FormatFilter(format));
    types->setCurrentIndex(index);
    emit types->activated(index);
    emit types->textActivated(types->itemText(index));
    names.append(name->text());
  };
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    filters = dialog->nameFilters();
    names.append(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text());
    if (korvan::FormatOf(SaveFormat::Workbook).available()) choose(*dialog, SaveFormat::Workbook);
    choose(*dialog, SaveFormat::Tidy);
    choose(*dialog, SaveFormat::Csv);
    choose(*dialog, SaveFormat::Tidy);
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does
  });
  const QTemporaryDir folder;
  const std::optional<SaveAnswer> answer = dialogs.AskSavePath(
      nullptr, folder.path(), QStringLiteral("ESD_CDM.csv"), formats, SaveFormat::Csv);
  QVERIFY(answer.has_value());
  QStringList expectedFilters{QStringLiteral("CSV (*.csv)")};
  QStringList expectedNames{QStringLiteral("ESD_CDM.csv")};
  if (korvan::FormatOf(SaveFormat::Workbook).available()) {
    expectedFilters.append(QStringLiteral("Excel workbook (*.xlsx)"));
    expectedNames.append(QStringLiteral("ESD_CDM.xlsx"));
  }
  expectedFilters.append(QStringLiteral("Tidy CSV for data tools (*.csv)"));
  // And every other format of the table after them, as its row calls it.
  for (const SaveFormat other : OtherFormats()) {
    expectedFilters.append(korvan::app::FormatFilter(other));
  }
  expectedNames.append({QStringLiteral("ESD_CDM_tidy.csv"), QStringLiteral("ESD_CDM.csv"),
                        QStringLiteral("ESD_CDM_tidy.csv")});
  QCOMPARE(filters, expectedFilters);
  QCOMPARE(names, expectedNames);
  QCOMPARE(answer->format, SaveFormat::Tidy);
  QCOMPARE(answer->path, QDir(folder.path()).filePath(QStringLiteral("ESD_CDM_tidy.csv")));
}

namespace {

// Answers the real Save dialog once it is up as a user does: the file type
// chosen from its list, then a name typed (in `folder`, where one is given),
// then Save.
void TypeIntoSaveDialog(SaveFormat type, const QString& typed, const QString& folder = {}) {
  QTimer::singleShot(0, [type, typed, folder] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    if (!folder.isEmpty()) dialog->setDirectory(folder);
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (types == nullptr || name == nullptr) return;
    const int index = types->findText(korvan::app::FormatFilter(type));
    types->setCurrentIndex(index);
    emit types->activated(index);
    emit types->textActivated(types->itemText(index));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, typed);
    QTest::keyClick(name, Qt::Key_Return);
  });
}

}  // namespace

void SaveFormatsTest::typedEndingChoosesTheFormat_data() {
  QTest::addColumn<SaveFormat>("type");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<SaveFormat>("format");
  QTest::addColumn<QString>("saved");
  if (korvan::FormatOf(SaveFormat::Workbook).available()) {
    QTest::newRow("a workbook's ending, tidy chosen")
        << SaveFormat::Tidy << "typed.xlsx" << SaveFormat::Workbook << "typed.xlsx";
    QTest::newRow("in capitals") << SaveFormat::Csv << "TYPED.XLSX" << SaveFormat::Workbook
                                 << "TYPED.XLSX";
    QTest::newRow("a CSV ending, the workbook chosen")
        << SaveFormat::Workbook << "typed.csv" << SaveFormat::Csv << "typed.csv";
    QTest::newRow("no ending: the type's")
        << SaveFormat::Workbook << "typed" << SaveFormat::Workbook << "typed.xlsx";
  }
  QTest::newRow("a CSV ending, the tidy CSV chosen")
      << SaveFormat::Tidy << "typed.csv" << SaveFormat::Tidy << "typed.csv";
  QTest::newRow("an ending of no format")
      << SaveFormat::Tidy << "typed.txt" << SaveFormat::Tidy << "typed.txt";
}

void SaveFormatsTest::typedEndingChoosesTheFormat() {
  QFETCH(SaveFormat, type);
  QFETCH(QString, typed);
  QFETCH(SaveFormat, format);
  QFETCH(QString, saved);
  QtDialogs dialogs;
  const QTemporaryDir folder;
  TypeIntoSaveDialog(type, typed);
  const std::optional<SaveAnswer> answer =
      dialogs.AskSavePath(nullptr, folder.path(), QStringLiteral("ESD_CDM.csv"),
                          korvan::app::OfferedFormats(), SaveFormat::Csv);
  QVERIFY(answer.has_value());
  QCOMPARE(answer->path, QDir(folder.path()).filePath(saved));
  QCOMPARE(answer->format, format);
}

// The window with the real dialogs: "typed.xlsx" with the tidy CSV chosen is a
// workbook, and said to be saved in that name.
void SaveFormatsTest::windowSavesTheFormatOfTheTypedName() {
  if (!korvan::FormatOf(SaveFormat::Workbook).available()) QSKIP("this build writes no workbooks");
  QtDialogs real;
  TSDIAppForm window(real, files_);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window, kHangMs));
  window.OpenRecording(Demo());
  QVERIFY(WaitForOperationEnd(window));
  window.findChild<TListBox*>(QStringLiteral("ListBox1"))->setCurrentRow(13);
  const QString typed = dir_->filePath(QStringLiteral("typed.xlsx"));
  TypeIntoSaveDialog(SaveFormat::Tidy, QFileInfo(typed).fileName(), dir_->path());
  window.findChild<QAction*>(QStringLiteral("FileSave1"))->trigger();
  QVERIFY(WaitForOperationEnd(window));
  QCOMPARE(StatusNotice(window), QStringLiteral("Saved 8 events in typed.xlsx"));
  QVERIFY(ReadFile(typed).startsWith("PK"));  // a ZIP: the workbook
  QVERIFY(!WorkbookParts(typed).isEmpty());
}

void SaveFormatsTest::saveAllQuestionAnswersTheFormatChosen() {
  QtDialogs dialogs;
  const std::vector<SaveFormat> formats = korvan::app::OfferedFormats();
  // Each time: the choices shown, the one checked at first; then a click on
  // the last choice and OK, or Cancel.
  QStringList shown;
  QString checked;
  const auto answer = [&](bool ok) {
    QTimer::singleShot(0, [&, ok] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      shown.clear();
      const auto choices = dialog->findChildren<QRadioButton*>();
      // Each choice with a mnemonic of its own.
      QString keys;
      for (const QRadioButton* choice : choices) {
        const qsizetype at = choice->text().indexOf(QLatin1Char('&'));
        QVERIFY2(at >= 0 && !keys.contains(choice->text().at(at + 1).toLower()),
                 qPrintable(choice->text()));
        keys.append(choice->text().at(at + 1).toLower());
        shown.append(QString(choice->text()).remove(QLatin1Char('&')));
        if (choice->isChecked()) checked = shown.last();
      }
      // The tidy CSV's.
      for (QRadioButton* choice : choices) {
        if (QString(choice->text()).remove(QLatin1Char('&')) ==
            korvan::app::SaveAllChoice(SaveFormat::Tidy)) {
          QTest::mouseClick(choice, Qt::LeftButton);
        }
      }
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                        Qt::LeftButton);
    });
  };
  answer(true);
  QCOMPARE(dialogs.AskSaveAllFormat(nullptr, formats, SaveFormat::Csv),
           std::optional(SaveFormat::Tidy));
  QStringList expected{QStringLiteral("CSV files, one per record, in a folder")};
  if (korvan::FormatOf(SaveFormat::Workbook).available()) {
    expected.append(QStringLiteral("One Excel workbook, a sheet per record"));
  }
  const QString tidy = QStringLiteral("One tidy CSV for data tools, a row per value");
  expected.append(tidy);
  for (const SaveFormat other : OtherFormats()) expected.append(korvan::app::SaveAllChoice(other));
  QCOMPARE(shown, expected);
  QCOMPARE(checked, expected.first());
  answer(false);
  QCOMPARE(dialogs.AskSaveAllFormat(nullptr, formats, SaveFormat::Tidy), std::nullopt);
  QCOMPARE(checked, tidy);
}

// A save over a file says first what becomes of it, truthfully also where its
// older backup is there, each format's backup its own; No writes nothing.
void SaveFormatsTest::saveSaysWhatBecomesOfTheFileThere() {
  Open(Demo());
  const QString csv = dir_->filePath(QStringLiteral("EMI_EIRP.csv"));
  Save(3, csv, SaveFormat::Csv);
  QVERIFY2(dialogs_->replaceQuestions.isEmpty(), "nothing there: nothing to ask");
  Save(3, csv, SaveFormat::Csv);
  QCOMPARE(dialogs_->replaceQuestions,
           QStringList{QStringLiteral("EMI_EIRP.csv will be replaced; the file there now is kept "
                                      "as EMI_EIRP.BAK.\nReplace it?")});
  Save(3, csv, SaveFormat::Csv);
  QCOMPARE(dialogs_->replaceQuestions.last(),
           QStringLiteral("EMI_EIRP.csv will be overwritten; its older backup EMI_EIRP.BAK is "
                          "kept.\nReplace it?"));
  // The tidy CSV of the same record beside it has a backup of its own.
  const QString tidy = dir_->filePath(QStringLiteral("EMI_EIRP_tidy.csv"));
  Save(3, tidy, SaveFormat::Tidy);
  Save(3, tidy, SaveFormat::Tidy);
  QCOMPARE(dialogs_->replaceQuestions.last(),
           QStringLiteral("EMI_EIRP_tidy.csv will be replaced; the file there now is kept as "
                          "EMI_EIRP_tidy.csv.BAK.\nReplace it?"));

  // No: nothing is written, nothing renamed.
  const QStringList names = QDir(dir_->path()).entryList(QDir::Files);
  QCOMPARE(names, (QStringList{QStringLiteral("demo.esd"), QStringLiteral("EMI_EIRP.BAK"),
                               QStringLiteral("EMI_EIRP.csv"), QStringLiteral("EMI_EIRP_tidy.csv"),
                               QStringLiteral("EMI_EIRP_tidy.csv.BAK")}));
  QVERIFY(WriteFile(csv, std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}) == csv);
  dialogs_->replaceAnswers.push_back(false);
  Save(3, csv, SaveFormat::Csv);
  QCOMPARE(dialogs_->replaceQuestions.size(), 4);
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), names);
  QCOMPARE(ReadFile(csv), QByteArray("mine"));
  QVERIFY(window_->State() == korvan::app::WindowState::Listed);
}

KORVAN_GUI_TEST_MAIN(SaveFormatsTest)
#include "test_save_formats.moc"
