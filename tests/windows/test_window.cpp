// The window as the Windows build makes it, run under Wine on Qt's windows
// platform from the release folder (its DLLs and plug-ins): the demo opened by
// a name beyond the code page, its 14 records listed, a record's CSV and Save
// All's files byte for byte the Linux build's golden files, a record window
// with its chart and table, a recording dropped on the window, the settings in
// the registry and the native style. The dialogs are answered by a script.
#include <cctype>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "app/list_box.hpp"
#include "app/record_window.hpp"
#include "app/remembered_places.hpp"
#include "app/sdi_main.hpp"
#include "app/start_up.hpp"
#include "chart/preview_chart.hpp"
#include "scripted_dialogs.hpp"
#include "window_test_support.hpp"

#ifndef KORVAN_GOLDEN
#error "KORVAN_GOLDEN must name the golden files' folder, as Wine sees it"
#endif

using korvan::app::RecordWindow;
using korvan::app::TListBox;
using korvan::app::TSDIAppForm;
using korvan::app::test::ReadFile;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::StatusNotice;
using korvan::app::test::WaitForOperationEnd;

namespace {

const QString kGolden = QStringLiteral(KORVAN_GOLDEN);
// A folder and a recording whose names no single-byte code page holds.
const QString kFolderName = QString::fromUtf8("Aufnahmen Ω ü 記録");
const QString kRecordingName = QString::fromUtf8("démo Ω.esd");

}  // namespace

class WindowUnderWineTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void opensARecordingByAWideName();
  void savesARecordAsLinuxDoes();
  void saveAllWritesLinuxFiles();
  void opensARecordWindow();
  void takesARecordingDroppedOnIt();
  void remembersInTheRegistry();
  void drawsInTheNativeStyle();

 private:
  QAction* Action(const char* name) const {
    return window_->findChild<QAction*>(QLatin1String(name));
  }
  TListBox* List() const { return window_->findChild<TListBox*>(QStringLiteral("ListBox1")); }
  void Settle() { QVERIFY(WaitForOperationEnd(*window_)); }
  void OpenDemo() {
    dialogs_->openAnswers.push_back(recording_);
    Action("FileOpen1")->trigger();
    Settle();
  }

  std::unique_ptr<QTemporaryDir> dir_;
  QString folder_;
  QString recording_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<TSDIAppForm> window_;
};

void WindowUnderWineTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  folder_ = dir_->filePath(kFolderName);
  QVERIFY(QDir().mkpath(folder_));
  recording_ = QDir(folder_).filePath(kRecordingName);
  QVERIFY(QFile::copy(QStringLiteral(KORVAN_DEMO), recording_));
  dialogs_ = std::make_unique<ScriptedDialogs>();
  window_ = std::make_unique<TSDIAppForm>(*dialogs_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void WindowUnderWineTest::cleanup() {
  window_.reset();
  dialogs_.reset();
  dir_.reset();
}

void WindowUnderWineTest::opensARecordingByAWideName() {
  OpenDemo();
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(window_->windowTitle(), QStringLiteral("KORVAN FILE CONVERTER - ") + kRecordingName);
  // The lines of korvan-convert list --raw on Linux, single-byte text.
  const QByteArray golden = ReadFile(kGolden + QStringLiteral("/demo-list.txt"));
  QList<QByteArray> lines = golden.split('\n');
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  QCOMPARE(List()->count(), 14);
  QCOMPARE(lines.size(), 14);
  for (int i = 0; i < 14; ++i) {
    QCOMPARE(List()->item(i)->text().trimmed(), QString::fromLatin1(lines[i]).trimmed());
  }
}

void WindowUnderWineTest::savesARecordAsLinuxDoes() {
  OpenDemo();
  // List line 14, the CDM record, into the folder of the wide name.
  const QString out = QDir(folder_).filePath(QString::fromUtf8("CDM Ω.csv"));
  List()->setCurrentRow(13);
  dialogs_->saveAnswers.push_back(out);
  dialogs_->saveFormatAnswers.push_back(korvan::SaveFormat::Csv);
  Action("FileSave1")->trigger();
  Settle();
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(ReadFile(out), ReadFile(kGolden + QStringLiteral("/00014_ESD_CDM.csv")));
}

void WindowUnderWineTest::saveAllWritesLinuxFiles() {
  OpenDemo();
  // Every record as the fixed CSV, a file each.
  const QString all = QDir(folder_).filePath(QStringLiteral("all"));
  QVERIFY(QDir().mkpath(all));
  dialogs_->folderAnswers.push_back(all);
  dialogs_->saveAllFormatAnswers.push_back(korvan::SaveFormat::Csv);
  Action("FileSaveAll1")->trigger();
  Settle();
  QVERIFY(dialogs_->messages.empty());
  const QStringList golden =
      QDir(kGolden).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
  QCOMPARE(golden.size(), 14);
  QCOMPARE(QDir(all).entryList(QDir::Files, QDir::Name), golden);
  for (const QString& name : golden) {
    QVERIFY2(ReadFile(QDir(all).filePath(name)) == ReadFile(QDir(kGolden).filePath(name)),
             qPrintable(name));
  }

  // All of them into one tidy CSV.
  const QString tidy = QDir(folder_).filePath(QStringLiteral("demo_tidy.csv"));
  dialogs_->saveAllFormatAnswers.push_back(korvan::SaveFormat::Tidy);
  dialogs_->saveAnswers.push_back(tidy);
  Action("FileSaveAll1")->trigger();
  Settle();
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(ReadFile(tidy), ReadFile(kGolden + QStringLiteral("/all/demo_tidy.csv")));
}

void WindowUnderWineTest::opensARecordWindow() {
  OpenDemo();
  // List line 6, an EMI field-strength record.
  List()->setCurrentRow(5);
  QTest::keySequence(window_.get(), QKeySequence(Qt::CTRL | Qt::Key_P));
  Settle();
  QVERIFY(dialogs_->messages.empty());
  const auto previews = window_->findChildren<RecordWindow*>();
  QCOMPARE(previews.size(), 1);
  RecordWindow* preview = previews[0];
  QVERIFY(QTest::qWaitForWindowExposed(preview));
  QCOMPARE(preview->windowTitle(), kRecordingName + QString::fromUtf8(" — 00006 EMI_EF"));
  QVERIFY(!preview->Chart()->series().isEmpty());
  // A row per event line of the golden CSV (those after its frame).
  int events = 0;
  for (const QByteArray& line :
       ReadFile(kGolden + QStringLiteral("/00006_EMI_EF.csv")).split('\n')) {
    if (!line.isEmpty() && std::isdigit(static_cast<unsigned char>(line[0])) != 0) ++events;
  }
  QCOMPARE(events, 4);
  QVERIFY(preview->Table()->model() != nullptr);
  QCOMPARE(preview->Table()->model()->rowCount(), events);
}

void WindowUnderWineTest::takesARecordingDroppedOnIt() {
  // As Explorer's drag of the file arrives: one local file's URL.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(recording_)});
  const QPoint centre = window_->rect().center();
  QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &enter);
  QVERIFY(enter.isAccepted());
  // The window opens it once the drop has returned, as a long operation.
  QSignalSpy ended(window_.get(), &TSDIAppForm::OperationEnded);
  QDropEvent drop(QPointF(centre), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &drop);
  QVERIFY(ended.wait(korvan::app::test::kOperationTimeoutMs));
  QCOMPARE(window_->windowTitle(), QStringLiteral("KORVAN FILE CONVERTER - ") + kRecordingName);
  QCOMPARE(List()->count(), 14);
}

void WindowUnderWineTest::remembersInTheRegistry() {
  OpenDemo();
  const QSettings registry(
      QStringLiteral("HKEY_CURRENT_USER\\Software\\korvan\\korvan-file-converter"),
      QSettings::NativeFormat);
  QCOMPARE(registry.value(QStringLiteral("recentFiles")).toStringList().value(0),
           QDir::cleanPath(recording_));
  QCOMPARE(korvan::app::RememberedPlaces().RecentFiles().value(0), QDir::cleanPath(recording_));
}

void WindowUnderWineTest::drawsInTheNativeStyle() {
  // Windows' own look, and the font Windows gives its messages and dialogs
  // (Segoe UI on Windows 10 and 11), not a fallback of Qt's.
  const QString style = QApplication::style()->name();
  QVERIFY2(style == QLatin1String("windowsvista") || style == QLatin1String("windows11"),
           qPrintable(style));
  QCOMPARE(QApplication::platformName(), QStringLiteral("windows"));
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  QVERIFY(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
  QCOMPARE(window_->font().family(), QString::fromWCharArray(metrics.lfMessageFont.lfFaceName));
  QVERIFY(!window_->windowIcon().isNull());
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  korvan::app::ConfigureApplication(application);
  WindowUnderWineTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_window.moc"
