// File > Report... as a user meets it, its dialogs answered by a script: the
// audit report of the recording listed or of recordings chosen, at the
// thresholds and shifts a record window set, read back as people read it
// (pdftotext holds every record's figures as the statistics count them); a
// recording that cannot be read named beside the others reported; a stop
// while it is read writing nothing and keeping the file there; a report that
// cannot be written naming its file; a stop between any two records or pages
// of the drawing ending it there.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "app/list_box.hpp"
#include "app/progress_forms.hpp"
#include "app/remembered_places.hpp"
#include "app/report_run.hpp"
#include "app/sdi_main.hpp"
#include "export/statistics/record_statistics.hpp"
#include "export/statistics/statistics_output.hpp"
#include "gated_file_system.hpp"
#include "gui_test_main.hpp"
#include "recording/layout.hpp"
#include "recording/record_scanner.hpp"
#include "report/audit_report.hpp"
#include "report/report_output.hpp"
#include "scripted_dialogs.hpp"
#include "tests/support/hang_limit.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::app::MessageIcon;
using korvan::app::TProgressForm;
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
using Bytes = std::vector<std::uint8_t>;

namespace {

// A recording of one CDM record of `n` events, dated 1 February 2025.
Bytes CdmRecording(int n) {
  korvan::build::Record cdm(0);
  cdm.Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260})
      .Levels(3000, 2000)
      .Distance(1.5F)
      .Date(0x01, 0x02, 0x45);
  for (int i = 0; i < n; ++i) {
    cdm.AddEntry({static_cast<std::int16_t>(1100 + 97 * (i % 12)),
                  static_cast<std::uint8_t>(i % 60), 0x30, 0x21});
  }
  korvan::build::Recording file;
  file.Add(cdm);
  return file.bytes();
}

std::vector<korvan::RecordStatistics> StatisticsOfEvery(const Bytes& recording,
                                                        const korvan::StatisticsOptions& options) {
  korvan::MemoryInput file(recording);
  korvan::NoProgress quiet;
  const korvan::RecordList list = korvan::ScanRecording(file, quiet);
  std::vector<korvan::RecordStatistics> all;
  for (std::size_t i = 0; i < list.RecordOffsets.size(); ++i) {
    all.push_back(korvan::StatisticsOf(file, korvan::ListedAt(list, i), options, quiet));
  }
  return all;
}

// The demo's records as the report reads them.
korvan::report::ReportContents DemoContents(const Bytes& recording) {
  korvan::report::ReportContents contents;
  contents.program = QStringLiteral("korvan-file-converter test");
  contents.recordings = {"demo.esd"};
  korvan::MemoryInput file(recording);
  korvan::NoProgress quiet;
  const korvan::RecordList list = korvan::ScanRecording(file, quiet);
  for (std::size_t i = 0; i < list.RecordOffsets.size(); ++i) {
    contents.records.push_back(korvan::report::ReadReportRecord(
        file, "demo.esd", korvan::ListedAt(list, i), contents.options, quiet));
  }
  return contents;
}

// The drawing's progress, on the worker: a stop once part `stopAt` is drawn;
// once the first is, a call to the window that notes how many are drawn when
// the window's thread runs it.
class StopAtPart final : public korvan::Progress {
 public:
  StopAtPart(std::int64_t stopAt, QObject& window)
      : Progress(Polling::EveryStep), stopAt_(stopAt), window_(window) {}
  void Start(std::int64_t maximum) override { parts = maximum; }
  void SetProgress(std::int64_t value) override {
    drawn.push_back(value);
    latest_ = value;
    if (value == 1) {
      QMetaObject::invokeMethod(
          &window_, [this] { seenAt = latest_.load(); }, Qt::QueuedConnection);
    }
    if (value == stopAt_) stop_ = true;
  }
  bool StopRequested() override { return stop_; }

  std::int64_t parts = 0;
  std::vector<std::int64_t> drawn;
  std::int64_t seenAt = 0;  // on the window's thread

 private:
  std::int64_t stopAt_;
  QObject& window_;
  bool stop_ = false;
  std::atomic<std::int64_t> latest_{0};
};

QString WithoutBlanks(QString text) {
  return text.remove(QLatin1Char(' '));
}

// The figures of every record of a recording, each on the record's own page
// of the report's text: its events, first and last, each value statistic,
// the counts at or above each threshold and its largest events.
void ExpectFiguresOf(const QString& text, const std::string& name, const Bytes& recording,
                     const korvan::StatisticsOptions& options) {
  for (const korvan::RecordStatistics& s : StatisticsOfEvery(recording, options)) {
    const QString heading =
        QString::fromStdString(name + " \xC2\xB7 record " + std::to_string(s.listed.listNumber) +
                               " \xC2\xB7 " + s.modeName);
    // Past the first page, whose contents name it too.
    const qsizetype at = text.indexOf(heading, text.indexOf(QLatin1Char('\f')));
    QVERIFY2(at >= 0, qPrintable(heading));
    // pdftotext ends each page with a form feed.
    const qsizetype from = text.lastIndexOf(QLatin1Char('\f'), at);
    const qsizetype to = text.indexOf(QLatin1Char('\f'), at);
    const QString page = WithoutBlanks(text.mid(from < 0 ? 0 : from, to - from));
    std::vector<std::string> figures{std::to_string(s.events) + " events",
                                     korvan::MomentText(s.first, s), korvan::MomentText(s.last, s)};
    for (const korvan::ColumnStatistics& c : s.columns) {
      for (const korvan::ColumnValue* v :
           {&c.least.value, &c.largest.value, &c.mean, &c.median, &c.p90, &c.p99}) {
        figures.push_back(korvan::ValueText(*v, s, false));
      }
    }
    for (std::size_t t = 0; t < s.applied.size(); ++t) {
      figures.push_back("At or above " + s.applied[t].Text() + ": " +
                        std::string(s.columns[0].quantity) + " " +
                        std::to_string(s.columns[0].atOrAbove[t]));
    }
    for (const korvan::ValueAt& v : s.largest) {
      figures.push_back(korvan::MomentText(v.at, s));
      figures.push_back(korvan::ValueText(v.value, s));
    }
    for (const std::string& figure : figures) {
      QVERIFY2(page.contains(WithoutBlanks(QString::fromStdString(figure))),
               qPrintable(heading + QStringLiteral(": ") + QString::fromStdString(figure)));
    }
  }
}

}  // namespace

class ReportCommandTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void reportsTheListedRecordingAtTheRecordWindowsSettings();
  void reportsRecordingsChosenAndNamesOneNotRead();
  void aStopKeepsTheFileThereOrTheWholeReport_data();
  void aStopKeepsTheFileThereOrTheWholeReport();
  void aReportThatCannotBeMadeSaysWhy_data();
  void aReportThatCannotBeMadeSaysWhy();
  void aStopBetweenRecordsOrPagesEndsTheDrawing();
  void theWindowsDrawingStopsBetweenParts();

 private:
  QAction* Action(const char* name) const {
    return window_->findChild<QAction*>(QLatin1String(name));
  }
  QString Path(const char* name) const { return dir_->filePath(QLatin1String(name)); }
  // The text of a PDF as pdftotext reads it, the font's ligatures (fi, fl)
  // as their letters.
  static QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(korvan::app::test::kOperationTimeoutMs)) return {};
    return QString::fromUtf8(p.readAllStandardOutput())
        .replace(QChar(0xFB01), QStringLiteral("fi"))
        .replace(QChar(0xFB02), QStringLiteral("fl"));
  }
  // What is left of a save's scratch files in the folder.
  QStringList ScratchFiles() const {
    return QDir(dir_->path()).entryList({QStringLiteral("*.part-*")}, QDir::Files);
  }

  Bytes demo_ = korvan::build::DemoRecording();
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  GatedFileSystem files_;
  std::unique_ptr<TSDIAppForm> window_;
};

void ReportCommandTest::init() {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
    QSKIP("no pdftotext (Debian's poppler-utils)");
  }
  ForgetRememberedPlaces();
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  dialogs_ = std::make_unique<ScriptedDialogs>();
  window_ = std::make_unique<TSDIAppForm>(*dialogs_, files_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get(), kHangMs));
}

void ReportCommandTest::cleanup() {
  files_.Release();
  window_.reset();
  dialogs_.reset();
  dir_.reset();
}

void ReportCommandTest::reportsTheListedRecordingAtTheRecordWindowsSettings() {
  // As a record window set them last.
  korvan::StatisticsOptions options;
  options.thresholds = {{100, "V"}, {-5, "dBm"}};
  options.shifts = {7 * 60, 19 * 60};
  korvan::app::RememberedPlaces().SetStatistics(options);
  window_->OpenRecording(WriteFile(Path("demo.esd"), demo_));
  QVERIFY(WaitForOperationEnd(*window_));
  QVERIFY(Action("FileReport1")->isEnabled());
  QVERIFY(WriteFile(Path("audit.pdf"), Bytes{'o', 'l', 'd'}) != QString());

  dialogs_->reportAnswers.push_back(Path("audit.pdf"));
  Action("FileReport1")->trigger();
  QVERIFY(WaitForOperationEnd(*window_));
  QCOMPARE(dialogs_->proposedReports, QStringList{QStringLiteral("demo_report.pdf")});
  // Asked first, saying what becomes of the file there.
  QCOMPARE(dialogs_->replaceQuestions.size(), 1);
  QVERIFY2(dialogs_->replaceQuestions[0].contains(QStringLiteral("audit.pdf.BAK")),
           qPrintable(dialogs_->replaceQuestions[0]));
  QVERIFY(dialogs_->messages.empty());
  // Said again once it is known what the save did.
  QCOMPARE(StatusNotice(*window_),
           QStringLiteral("Saved the report of 14 records in audit.pdf; audit.pdf was replaced; "
                          "the file there before is kept as audit.pdf.BAK"));
  QCOMPARE(ReadFile(Path("audit.pdf.BAK")), QByteArray("old"));
  QVERIFY(ReadFile(Path("audit.pdf")).startsWith("%PDF-"));
  QVERIFY(ScratchFiles().isEmpty());

  const QString text = PdfText(Path("audit.pdf"));
  // A cover, the summary per recording on two pages, the table of every
  // record, a page per record.
  for (const char* words :
       {"Audit report", "demo.esd", "100 V, -5 dBm", "07:00, 19:00", "korvan-file-converter 1.0.5",
        "Summary per recording", "Page 18 of 18"}) {
    QVERIFY2(text.contains(QLatin1String(words)), words);
  }
  ExpectFiguresOf(text, "demo.esd", demo_, options);
  // The next report starts with the name chosen, in its folder.
  dialogs_->reportAnswers.push_back(QString());
  Action("FileReport1")->trigger();
  QCOMPARE(dialogs_->proposedReports.last(), Path("audit.pdf"));
  QCOMPARE(dialogs_->reportFolders.last(), dir_->path());
}

void ReportCommandTest::reportsRecordingsChosenAndNamesOneNotRead() {
  const Bytes cdm = CdmRecording(12);
  dialogs_->openPathsAnswers.push_back({WriteFile(Path("line1.esd"), demo_),
                                        WriteFile(Path("norecord.esd"), Bytes(2048, 0)),
                                        WriteFile(Path("line2.esd"), cdm)});
  dialogs_->reportAnswers.push_back(Path("several.pdf"));
  QVERIFY(Action("FileReport1")->isEnabled());
  Action("FileReport1")->trigger();
  QVERIFY(WaitForOperationEnd(*window_));
  QCOMPARE(dialogs_->proposedReports, QStringList{QStringLiteral("report.pdf")});
  QCOMPARE(StatusNotice(*window_), QStringLiteral("Saved the report of 15 records in several.pdf"));
  // Nothing listed: the window stays as it was.
  QCOMPARE(window_->State(), korvan::app::WindowState::NoFile);
  QCOMPARE(dialogs_->messages.size(), 1U);
  QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Warning);
  QCOMPARE(dialogs_->messages[0].text, QStringLiteral("In %1:\n%2: Not valid data found")
                                           .arg(QDir::toNativeSeparators(Path("several.pdf")),
                                                QDir::toNativeSeparators(Path("norecord.esd"))));

  // The default shifts and no threshold, before any record window set them.
  const QString text = PdfText(Path("several.pdf"));
  QVERIFY(text.contains(QStringLiteral("06:00, 14:00, 22:00")));
  QVERIFY(text.contains(QStringLiteral("norecord.esd")));
  // On the cover and in the summary, with its reason.
  QCOMPARE(text.count(QStringLiteral("could not be read: Not valid data found")), 2);
  ExpectFiguresOf(text, "line1.esd", demo_, {});
  ExpectFiguresOf(text, "line2.esd", cdm, {});
}

void ReportCommandTest::aStopKeepsTheFileThereOrTheWholeReport_data() {
  QTest::addColumn<bool>("whileStored");
  QTest::newRow("while the records are read") << false;
  QTest::newRow("once the report is written, while it is stored") << true;
}

void ReportCommandTest::aStopKeepsTheFileThereOrTheWholeReport() {
  QFETCH(bool, whileStored);
  window_->OpenRecording(WriteFile(Path("demo.esd"), demo_));
  QVERIFY(WaitForOperationEnd(*window_));
  QVERIFY(WriteFile(Path("audit.pdf"), Bytes{'o', 'l', 'd'}) != QString());
  if (whileStored) {
    files_.HoldFirstWriteTo(Path("audit.pdf").toStdString());
  } else {
    // Held at the entries of the record the report reads last.
    korvan::MemoryInput input(demo_);
    korvan::NoProgress quiet;
    const std::int64_t last = korvan::ScanRecording(input, quiet).RecordOffsets.back() + 96;
    files_.HoldAt([last](std::int64_t at, std::size_t length) {
      return length > korvan::kHeaderSize && at <= last &&
             last < at + static_cast<std::int64_t>(length);
    });
  }
  dialogs_->reportAnswers.push_back(Path("audit.pdf"));
  Action("FileReport1")->trigger();
  QVERIFY(files_.WaitUntilHeld());
  TProgressForm* form = window_->RecordingWindow();
  QVERIFY(form != nullptr);
  form->close();
  files_.Release();
  QVERIFY(WaitForOperationEnd(*window_));
  QVERIFY(dialogs_->messages.empty());
  if (whileStored) {
    // The report was complete when the stop came: kept, and the stop said.
    QCOMPARE(StatusNotice(*window_),
             QStringLiteral("Stopped after the output was complete: the report of 14 records "
                            "saved in audit.pdf; it is kept; audit.pdf was replaced; the file "
                            "there before is kept as audit.pdf.BAK"));
    QVERIFY(ReadFile(Path("audit.pdf")).startsWith("%PDF-"));
    QCOMPARE(ReadFile(Path("audit.pdf.BAK")), QByteArray("old"));
  } else {
    QCOMPARE(StatusNotice(*window_),
             QStringLiteral("Stopped: audit.pdf was not saved; the file there before is kept"));
    QCOMPARE(ReadFile(Path("audit.pdf")), QByteArray("old"));
    QVERIFY(!QFile::exists(Path("audit.pdf.BAK")));
  }
  QVERIFY(ScratchFiles().isEmpty());
  QCOMPARE(window_->State(), korvan::app::WindowState::Listed);
}

void ReportCommandTest::aReportThatCannotBeMadeSaysWhy_data() {
  QTest::addColumn<QStringList>("recordings");  // chosen; none: the demo listed
  QTest::addColumn<QString>("report");
  QTest::addColumn<QString>("message");  // %1 the report, %2 the folder
  QTest::newRow("no such folder") << QStringList() << QStringLiteral("gone/audit.pdf")
                                  << QStringLiteral(
                                         "Error File Write\n%1: No such file or directory");
  QTest::newRow("no record read") << QStringList{QStringLiteral("norecord.esd")}
                                  << QStringLiteral("audit.pdf")
                                  << QStringLiteral(
                                         "No report was written in %1: no record could be read.\n"
                                         "%2/norecord.esd: Not valid data found");
  QTest::newRow("the recording as the report")
      << QStringList() << QStringLiteral("demo.esd")
      << QStringLiteral("Error File Write\n%1: It is the recording being read");
}

void ReportCommandTest::aReportThatCannotBeMadeSaysWhy() {
  QFETCH(QStringList, recordings);
  QFETCH(QString, report);
  QFETCH(QString, message);
  const QString demo = WriteFile(Path("demo.esd"), demo_);
  WriteFile(Path("norecord.esd"), Bytes(2048, 0));
  if (recordings.isEmpty()) {
    window_->OpenRecording(demo);
    QVERIFY(WaitForOperationEnd(*window_));
  } else {
    QStringList paths;
    for (const QString& r : recordings) paths.append(dir_->filePath(r));
    dialogs_->openPathsAnswers.push_back(paths);
  }
  const QString pdf = dir_->filePath(report);
  dialogs_->reportAnswers.push_back(pdf);
  Action("FileReport1")->trigger();
  QVERIFY(WaitForOperationEnd(*window_));
  QCOMPARE(dialogs_->messages.size(), 1U);
  QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Error);
  QCOMPARE(dialogs_->messages[0].text,
           message.arg(QDir::toNativeSeparators(pdf), QDir::toNativeSeparators(dir_->path())));
  QVERIFY(StatusNotice(*window_).isEmpty());
  QCOMPARE(ReadFile(demo), QByteArray(reinterpret_cast<const char*>(demo_.data()),
                                      static_cast<qsizetype>(demo_.size())));
  QVERIFY(!QFile::exists(Path("audit.pdf")));
  QVERIFY(ScratchFiles().isEmpty());
}

// Asked between records and between pages, a stop ends the drawing at once:
// it is never asked again, and the output is left unfinished, in the first
// pass (which counts the pages) as in the second (which draws them).
void ReportCommandTest::aStopBetweenRecordsOrPagesEndsTheDrawing() {
  const korvan::report::ReportContents contents = DemoContents(demo_);
  int asked = 0;
  const auto count = [&asked] {
    ++asked;
    return false;
  };
  QBuffer whole;
  whole.open(QIODevice::WriteOnly);
  QCOMPARE(korvan::report::WriteAuditReport(contents, whole, count),
           korvan::report::ReportEnd::Written);
  QVERIFY(whole.data().trimmed().endsWith("%%EOF"));
  const int asks = asked;
  // Each record, the cover and each new page, in both passes.
  QVERIFY2(asks > 4 * static_cast<int>(contents.records.size()), qPrintable(QString::number(asks)));

  for (const int at : {1, asks / 4, asks / 2 + 2, asks - 1}) {
    asked = 0;
    const auto stopAt = [&asked, at] { return ++asked == at; };
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QCOMPARE(korvan::report::WriteAuditReport(contents, out, stopAt),
             korvan::report::ReportEnd::Stopped);
    QCOMPARE(asked, at);
    QVERIFY2(!out.data().contains("%%EOF"), qPrintable(QString::number(at)));
    QVERIFY2(out.data().size() < whole.data().size(), qPrintable(QString::number(at)));
  }
}

// File > Report...'s drawing on the window's thread a part at a time, from a
// worker: a stop once part k is drawn ends it before the next, and the window's
// thread runs its own events between parts.
void ReportCommandTest::theWindowsDrawingStopsBetweenParts() {
  const korvan::report::ReportContents contents = DemoContents(demo_);
  const auto parts = static_cast<std::int64_t>(korvan::report::ReportDrawing::Parts(contents));
  QCOMPARE(parts, 2 * (14 + 1));
  for (const std::int64_t stopAt : {std::int64_t{1}, parts / 2 + 3, parts - 1, parts + 1}) {
    QObject window;
    StopAtPart progress(stopAt, window);
    korvan::app::DrawnReport drawn;
    std::unique_ptr<QThread> worker(QThread::create(
        [&] { drawn = korvan::app::DrawOnWindowThread(window, contents, progress); }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    QCOMPARE(progress.parts, parts);
    // The window's call came before the second part was drawn.
    if (stopAt > 1) QCOMPARE(progress.seenAt, std::int64_t{1});
    if (stopAt > parts) {
      QVERIFY(!drawn.stopped);
      QVERIFY(drawn.pdf && drawn.pdf->trimmed().endsWith("%%EOF"));
      QCOMPARE(progress.drawn.back(), parts);
      continue;
    }
    QVERIFY(drawn.stopped);
    QVERIFY(!drawn.pdf);
    QCOMPARE(progress.drawn.back(), stopAt);
    QCOMPARE(progress.drawn.size(), static_cast<std::size_t>(stopAt));
    // The drawing, deleted by a call queued after its last, goes with the loop's next turn.
    QCoreApplication::sendPostedEvents(&window);
    QVERIFY(window.children().isEmpty());
  }
}

KORVAN_GUI_TEST_MAIN(ReportCommandTest)

#include "test_report_command.moc"
