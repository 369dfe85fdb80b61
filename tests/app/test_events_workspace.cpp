// The record window's table as a data tool, driven as a user drives it: the
// filters typed (a value range, a time range, states) together with the
// threshold, against a filter of every event; find in the table's order; a
// second sort key by Shift+click; the statistics of the rows selected; the
// events shown or selected saved in a format, line for line the record's
// export, and such a save closed half-way; one threshold in the toolbar and
// the Statistics tab.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/events_save.hpp"
#include "app/list_box.hpp"
#include "app/record_window.hpp"
#include "app/sdi_main.hpp"
#include "export/statistics/threshold_rule.hpp"
#include "export/views/event_filter.hpp"
#include "export/views/record_entries.hpp"
#include "gated_file_system.hpp"
#include "gui_test_main.hpp"
#include "scripted_dialogs.hpp"
#include "tests/support/hang_limit.hpp"
#include "tests/support/mode_records.hpp"
#include "tests/support/workbook_xml.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::ColumnValue;
using korvan::app::EventsSave;
using korvan::app::RecordWindow;
using korvan::app::TListBox;
using korvan::app::TSDIAppForm;
using korvan::app::test::ExpectedCsv;
using korvan::app::test::GatedFileSystem;
using korvan::app::test::kOperationTimeoutMs;
using korvan::app::test::ReadFile;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::WaitForOperationEnd;
using korvan::app::test::WriteFile;
using korvan::testing::kHangMs;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::uint32_t kEvents = 20'000;
constexpr korvan::ListedRecord kListed{512, 1, 1};

// EMI field strength dated 14 March 2025, an event a second from 22:00 (past
// midnight after 7,200), peak and average on a walk between 120 and 150
// dBµV/m, some peaks above the 147 dBµV/m limit.
Bytes FieldRecording() {
  korvan::build::Record r(7);
  r.Levels(1269, 769).Options(1).Date(0x14, 0x03, 0x45);
  std::vector<int> peak;
  std::vector<int> average;
  std::uint32_t x = 31;
  int walk = 1150;
  for (std::uint32_t i = 0; i < kEvents; ++i) {
    x = x * 1103515245U + 12345U;
    walk = std::clamp(walk + static_cast<int>((x >> 16) % 21) - 10, 1000, 1380);
    peak.push_back(i % 499 == 7 ? 1500 : walk);
    average.push_back(walk - 40 - static_cast<int>((x >> 8) % 20));
  }
  korvan::testing::AddEntries(r, 22 * 3600, 1, peak, average);
  korvan::build::Recording file;
  file.Add(r);
  return file.bytes();
}

}  // namespace

class EventsWorkspaceTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void filtersCombineAsAFilterOfEveryEvent();
  void findGoesToTheMatchesInTheTablesOrder();
  void shiftClickAddsASecondSortKey();
  void theStatisticsOfTheSelectedRows();
  void theEventsShownOrSelectedSavedLineForLine();
  void closingDuringASaveOfTheEventsAsksAndGivesAWorkbookUp();
  void oneThresholdInTheToolbarAndTheStatisticsTab();

 private:
  RecordWindow* Open() {
    dialogs_->openAnswers.push_back(WriteFile(dir_->filePath(QStringLiteral("field.esd")), bytes_));
    window_->findChild<QAction*>(QStringLiteral("FileOpen1"))->trigger();
    if (!WaitForOperationEnd(*window_)) return nullptr;
    // The only record: selected once listed.
    window_->findChild<QAction*>(QStringLiteral("FilePreview1"))->trigger();
    if (!WaitForOperationEnd(*window_)) return nullptr;
    const auto windows = window_->findChildren<RecordWindow*>();
    if (windows.size() != 1) return nullptr;
    RecordWindow* shown = windows.first();
    if (!QTest::qWaitForWindowExposed(shown)) return nullptr;
    return Settle(shown) ? shown : nullptr;
  }
  // Until the window reads nothing more in the background.
  static bool Settle(RecordWindow* window) {
    if (!window->Reading()) return true;
    QSignalSpy settled(window, &RecordWindow::Settled);
    return settled.wait(kOperationTimeoutMs);
  }
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  static void ClickHeader(RecordWindow* window, int column, Qt::KeyboardModifiers keys = {}) {
    QHeaderView* header = window->Table()->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, keys, QPoint(x, header->height() / 2));
  }
  // Every row's entry, in the table's order.
  static std::vector<std::uint32_t> Rows(RecordWindow* window) {
    std::vector<std::uint32_t> entries;
    for (std::uint64_t r = 0; r < window->Events()->rows().size(); ++r) {
      entries.push_back(window->Events()->EntryOfRow(r).value_or(UINT32_MAX));
    }
    return entries;
  }
  // The table's current row, in the model's rows.
  static std::uint64_t CurrentRow(RecordWindow* window) {
    const auto* table = static_cast<korvan::app::EventsTable*>(window->Table());
    return static_cast<std::uint64_t>(table->WindowFirst() + table->currentIndex().row());
  }
  static bool SaveEnds(RecordWindow* window, QAction* action) {
    QSignalSpy ended(window->findChild<EventsSave*>(), &EventsSave::Ended);
    action->trigger();
    return ended.wait(kOperationTimeoutMs);
  }

  Bytes bytes_ = FieldRecording();
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  GatedFileSystem files_;
  std::unique_ptr<TSDIAppForm> window_;
  korvan::RecordSeries whole_;
  std::unique_ptr<korvan::MemoryInput> input_;
  std::unique_ptr<korvan::RecordEntries> entries_;
};

void EventsWorkspaceTest::init() {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  dialogs_ = std::make_unique<ScriptedDialogs>();
  window_ = std::make_unique<TSDIAppForm>(*dialogs_, files_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  input_ = std::make_unique<korvan::MemoryInput>(bytes_);
  korvan::NoProgress quiet;
  whole_ = korvan::ReadRecordSeries(*input_, kListed, RecordWindow::kWidth, quiet);
  entries_ = std::make_unique<korvan::RecordEntries>(*input_, kListed, whole_);
}

void EventsWorkspaceTest::cleanup() {
  files_.Release();
  window_.reset();
  dialogs_.reset();
  dir_.reset();
  korvan::app::test::ForgetRememberedPlaces();
  QLocale::setDefault(QLocale::system());
}

void EventsWorkspaceTest::filtersCombineAsAFilterOfEveryEvent() {
  RecordWindow* window = Open();
  QVERIFY(window != nullptr);
  korvan::app::EventsFilterBar* bar = window->FilterBar();
  // The peak from 130 to 140 dBµV/m, from 23:00 to 01:30 the next day, at or
  // above the threshold of 136 (either value): all of them together.
  bar->findChild<QComboBox*>(QStringLiteral("FilterColumn"))->setCurrentIndex(1);
  Type(bar->findChild<QLineEdit*>(QStringLiteral("FilterLeast")), QStringLiteral("130"));
  Type(bar->findChild<QLineEdit*>(QStringLiteral("FilterMost")), QStringLiteral("140 dBuV/m"));
  Type(bar->findChild<QLineEdit*>(QStringLiteral("FilterFrom")),
       QStringLiteral("2025-03-14 23:00"));
  Type(bar->findChild<QLineEdit*>(QStringLiteral("FilterTo")), QStringLiteral("2025-03-15 01:30"));
  window->SetThresholdText(QStringLiteral("136"));
  window->findChild<QCheckBox*>(QStringLiteral("AboveOnly"))->click();
  QVERIFY(Settle(window));
  QCOMPARE(bar->Note(), QString());

  korvan::RowFilter values;
  values.column = 0;
  values.least = 130;
  values.most = 140;
  const double from = 23 * 3600;
  const double to = 24 * 3600 + 1.5 * 3600 + 59;  // to the minute's end
  std::vector<std::uint32_t> expected;
  for (std::uint32_t i = 0; i < kEvents; ++i) {
    const auto event = entries_->At(i);
    const double t = static_cast<double>(event->time.seconds);
    if (t < from || t > to || !korvan::WithinValues(event->values[0], values)) continue;
    if (!korvan::AtOrAbove(event->values[0], 136) && !korvan::AtOrAbove(event->values[1], 136)) {
      continue;
    }
    expected.push_back(i);
  }
  QVERIFY(expected.size() > 100);
  QCOMPARE(Rows(window), expected);
  QCOMPARE(window->TableNote(),
           QStringLiteral("%1 events").arg(QLocale().toString(qulonglong(expected.size()))));

  // The overflows alone, of either value, in the stretch of times.
  bar->findChild<QComboBox*>(QStringLiteral("FilterColumn"))->setCurrentIndex(0);
  for (const char* name : {"FilterLeast", "FilterMost"}) {
    bar->findChild<QLineEdit*>(QLatin1String(name))->clear();
  }
  window->findChild<QCheckBox*>(QStringLiteral("AboveOnly"))->click();
  for (const char* name : {"FilterNumbers", "FilterInfinite", "FilterEmpty"}) {
    bar->findChild<QAction*>(QLatin1String(name))->toggle();
  }
  QVERIFY(Settle(window));
  const std::vector<std::uint32_t> overflows = Rows(window);
  std::vector<std::uint32_t> expectedOverflows;
  for (std::uint32_t i = 0; i < kEvents; ++i) {
    const auto event = entries_->At(i);
    const double t = static_cast<double>(event->time.seconds);
    if (t >= from && t <= to &&
        (event->values[0].state == ColumnValue::State::Overflow ||
         event->values[1].state == ColumnValue::State::Overflow)) {
      expectedOverflows.push_back(i);
    }
  }
  QVERIFY(!overflows.empty());
  QCOMPARE(overflows, expectedOverflows);

  // What cannot be read is said, and the rows stay.
  Type(bar->findChild<QLineEdit*>(QStringLiteral("FilterLeast")), QStringLiteral("2 V/m"));
  QCOMPARE(bar->Note(), QStringLiteral("\"2 V/m\" is not in dBµV/m, the unit of these values"));
  bar->findChild<QLineEdit*>(QStringLiteral("FilterLeast"))->clear();
  Type(bar->findChild<QLineEdit*>(QStringLiteral("FilterFrom")), QStringLiteral("25:00"));
  QVERIFY2(bar->Note().startsWith(QStringLiteral("\"25:00\" is no time")), qPrintable(bar->Note()));
  QVERIFY(Settle(window));
  QCOMPARE(Rows(window), overflows);
}

void EventsWorkspaceTest::findGoesToTheMatchesInTheTablesOrder() {
  RecordWindow* window = Open();
  QVERIFY(window != nullptr);
  ClickHeader(window, 2);  // the largest peaks first
  QVERIFY(Settle(window));
  QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_F));
  korvan::app::EventsFindBar* find = window->FindBar();
  QVERIFY(find->isVisible());
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(find->Input()));
  auto* what = find->findChild<QComboBox*>(QStringLiteral("FindWhat"));

  // A value as the table shows it: its rows one after the other, in the table's order.
  const auto shown = [&](std::uint64_t row) {
    const auto event = entries_->At(*window->Events()->EntryOfRow(row));
    return window->Events()->index(static_cast<int>(row), 2).data().toString() + QLatin1Char('|') +
           QString::number(event->index);
  };
  QTRY_VERIFY_WITH_TIMEOUT(window->Events()->EntryOfRow(200).has_value(), kHangMs);
  const QString text = window->Events()->index(150, 2).data().toString();
  std::vector<std::uint64_t> matching;
  for (std::uint64_t r = 0; r < 1000; ++r) {
    QTRY_VERIFY_WITH_TIMEOUT(window->Events()->EntryOfRow(r).has_value(), kHangMs);
    if (window->Events()->index(static_cast<int>(r), 2).data().toString() == text) {
      matching.push_back(r);
    }
  }
  QVERIFY2(matching.size() > 2, qPrintable(shown(150)));
  what->setCurrentIndex(2);
  Type(find->Input(), text);
  QVERIFY(Settle(window));
  QCOMPARE(CurrentRow(window), matching[0]);
  QTest::keyClick(find->Input(), Qt::Key_Return);
  QVERIFY(Settle(window));
  QCOMPARE(CurrentRow(window), matching[1]);
  QTest::keyClick(find->Input(), Qt::Key_Return, Qt::ShiftModifier);
  QVERIFY(Settle(window));
  QCOMPARE(CurrentRow(window), matching[0]);
  // F3 in the find is its next match, not the window's next event at or above the threshold.
  window->SetThresholdText(QStringLiteral("100"));
  QVERIFY(Settle(window));
  // (Through the window, as a key pressed is: its shortcuts first.)
  find->Input()->setFocus();
  QTest::keyClick(window->windowHandle(), Qt::Key_F3);
  QVERIFY(Settle(window));
  QCOMPARE(CurrentRow(window), matching[1]);
  QTest::keyClick(window->windowHandle(), Qt::Key_F3, Qt::ShiftModifier);
  QVERIFY(Settle(window));
  QCOMPARE(CurrentRow(window), matching[0]);
  QVERIFY2(find->Said().startsWith(QStringLiteral("Row %1: event ").arg(matching[0] + 1)),
           qPrintable(find->Said()));

  // An event by its number, as the locale writes it; a time (of day alone on
  // the first day, or with its date); and one that matches nothing.
  what->setCurrentIndex(0);
  Type(find->Input(), QStringLiteral("4,321"));
  QVERIFY(Settle(window));
  QCOMPARE(window->Events()->EntryOfRow(CurrentRow(window)), 4'320U);
  what->setCurrentIndex(1);
  Type(find->Input(), QStringLiteral("23:30:00"));
  QVERIFY(Settle(window));
  QCOMPARE(window->Events()->EntryOfRow(CurrentRow(window)), 5'400U);
  Type(find->Input(), QStringLiteral("2025-03-15 02:00:05"));
  QVERIFY(Settle(window));
  QCOMPARE(window->Events()->EntryOfRow(CurrentRow(window)), 14'405U);
  Type(find->Input(), QStringLiteral("2025-03-20 02:00:05"));
  QVERIFY(Settle(window));
  QCOMPARE(find->Said(), QStringLiteral("No event the table shows matches"));
  Type(find->Input(), QStringLiteral("soon"));
  QVERIFY2(find->Said().startsWith(QStringLiteral("\"soon\" is no time")),
           qPrintable(find->Said()));
}

void EventsWorkspaceTest::shiftClickAddsASecondSortKey() {
  RecordWindow* window = Open();
  QVERIFY(window != nullptr);
  ClickHeader(window, 2);                     // the largest peaks first
  ClickHeader(window, 4, Qt::ShiftModifier);  // then the largest averages
  QVERIFY(Settle(window));
  const QAbstractItemModel* model = window->Events();
  QCOMPARE(model->headerData(2, Qt::Horizontal).toString(),
           QString::fromUtf8("Peak (dBµV/m) \u25BC1"));
  QCOMPARE(model->headerData(4, Qt::Horizontal).toString(),
           QString::fromUtf8("Average (dBµV/m) \u25BC2"));
  std::vector<std::uint32_t> expected(kEvents);
  std::iota(expected.begin(), expected.end(), 0U);
  const auto key = [&](std::uint32_t e, std::size_t c) {
    const ColumnValue v = entries_->At(e)->values[c];
    return std::pair(v.state == ColumnValue::State::Overflow ? 1 : 0, v.value);
  };
  std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::pair(key(a, 0), key(a, 1)) > std::pair(key(b, 0), key(b, 1));
  });
  expected.resize(3000);
  std::vector<std::uint32_t> rows;
  for (std::uint64_t r = 0; r < expected.size(); ++r) {
    QTRY_VERIFY_WITH_TIMEOUT(window->Events()->EntryOfRow(r).has_value(), kHangMs);
    rows.push_back(*window->Events()->EntryOfRow(r));
  }
  QCOMPARE(rows, expected);
  // A plain click sorts by its column alone again.
  ClickHeader(window, 0);
  QVERIFY(Settle(window));
  QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QString::fromUtf8("Average (dBµV/m)"));
  QCOMPARE(window->Events()->EntryOfRow(0), 0U);
}

void EventsWorkspaceTest::theStatisticsOfTheSelectedRows() {
  RecordWindow* window = Open();
  QVERIFY(window != nullptr);
  ClickHeader(window, 4);  // the largest averages first
  QVERIFY(Settle(window));
  QTRY_VERIFY_WITH_TIMEOUT(window->Events()->EntryOfRow(99).has_value(), kHangMs);
  QAbstractItemModel* view = window->Table()->model();
  window->Table()->selectionModel()->select(
      QItemSelection(view->index(20, 0), view->index(69, 0)),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QVERIFY(Settle(window));
  double lowest = 1e9;
  double highest = -1e9;
  double sum = 0;
  std::uint32_t first = UINT32_MAX;
  std::uint32_t last = 0;
  for (std::uint64_t r = 20; r < 70; ++r) {
    const std::uint32_t e = *window->Events()->EntryOfRow(r);
    const double v = entries_->At(e)->values[1].value;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    sum += v;
    first = std::min(first, e + 1);
    last = std::max(last, e + 1);
  }
  const QLocale locale;
  const QString text = window->SelectionStatistics();
  QVERIFY2(text.startsWith(QStringLiteral("Selected: 50 events (events %1 to %2)")
                               .arg(locale.toString(first), locale.toString(last))),
           qPrintable(text));
  const QString average =
      QStringLiteral("Average: lowest %1 dBµV/m, highest %2 dBµV/m, mean %3 dBµV/m")
          .arg(locale.toString(lowest, 'g', 6), locale.toString(highest, 'g', 6),
               locale.toString(sum / 50, 'g', 6));
  QVERIFY2(text.contains(average), qPrintable(text + QStringLiteral("\n") + average));
  // Every row: the statistics of what the filters keep.
  window->Table()->selectAll();
  QVERIFY(Settle(window));
  QVERIFY2(window->SelectionStatistics().startsWith(
               QStringLiteral("Selected: 20,000 events (events 1 to 20,000)")),
           qPrintable(window->SelectionStatistics()));
  window->Table()->clearSelection();
  QVERIFY(window->SelectionStatistics().isEmpty());
}

void EventsWorkspaceTest::theEventsShownOrSelectedSavedLineForLine() {
  RecordWindow* window = Open();
  QVERIFY(window != nullptr);
  const QByteArray all = ExpectedCsv(bytes_, 0);
  const QList<QByteArray> lines = all.split('\n');
  // Shown: at or above 140 dBµV/m, the fixed CSV of them.
  window->SetThresholdText(QStringLiteral("140"));
  window->findChild<QCheckBox*>(QStringLiteral("AboveOnly"))->click();
  QVERIFY(Settle(window));
  const std::vector<std::uint32_t> shown = Rows(window);
  QVERIFY(shown.size() > 100);
  const QString csv = dir_->filePath(QStringLiteral("shown.csv"));
  dialogs_->saveAnswers.push_back(csv);
  QVERIFY(SaveEnds(window, window->findChild<QAction*>(QStringLiteral("RecordSaveShown"))));
  QCOMPARE(dialogs_->proposedNames.last(), QStringLiteral("EMI_EF_events.csv"));
  QByteArray expected = lines[0] + '\n' + lines[1] + '\n';
  for (const std::uint32_t e : shown) expected += lines[2 + e] + '\n';
  QCOMPARE(ReadFile(csv), expected);
  QCOMPARE(window->TableNote(), QStringLiteral("Saved %1 events in shown.csv")
                                    .arg(QLocale().toString(qulonglong(shown.size()))));

  // Selected rows of the table sorted by the peak, as a workbook that says so.
  ClickHeader(window, 2);
  QVERIFY(Settle(window));
  QTRY_VERIFY_WITH_TIMEOUT(window->Events()->EntryOfRow(11).has_value(), kHangMs);
  QAbstractItemModel* view = window->Table()->model();
  window->Table()->selectionModel()->select(
      QItemSelection(view->index(0, 0), view->index(11, 0)),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  std::vector<std::uint32_t> selected;
  for (std::uint64_t r = 0; r < 12; ++r) selected.push_back(*window->Events()->EntryOfRow(r));
  std::sort(selected.begin(), selected.end());
  const QString book = dir_->filePath(QStringLiteral("peaks.xlsx"));
  dialogs_->saveAnswers.push_back(book);
  dialogs_->saveFormatAnswers.push_back(korvan::SaveFormat::Workbook);
  QVERIFY(SaveEnds(window, window->findChild<QAction*>(QStringLiteral("RecordSaveSelected"))));
  QCOMPARE(dialogs_->proposedNames.last(), csv);  // the name chosen last
  const auto read = korvan::testing::ReadXlsx(book.toStdString());
  QVERIFY(read.has_value());
  const korvan::testing::XlsxSheet& sheet = read->sheets.at(0);
  QCOMPARE(sheet.rows.size(), 2 + selected.size());
  for (std::size_t i = 0; i < selected.size(); ++i) {
    QCOMPARE(sheet.rows[2 + i].At("A")->value, std::to_string(selected[i] + 1));
  }
  QCOMPARE(sheet.rows[2].At("H")->value,
           "selection: 12 of 20000 events: rows selected in the events table of peak or average "
           "at or above 140 dBµV/m");
  QCOMPARE(window->TableNote(), QStringLiteral("Saved 12 events in peaks.xlsx"));
}

void EventsWorkspaceTest::closingDuringASaveOfTheEventsAsksAndGivesAWorkbookUp() {
  RecordWindow* window = Open();
  QVERIFY(window != nullptr);
  const QString book = dir_->filePath(QStringLiteral("all.xlsx"));
  const Bytes old{'o', 'l', 'd'};
  WriteFile(book, old);
  dialogs_->saveAnswers.push_back(book);
  dialogs_->saveFormatAnswers.push_back(korvan::SaveFormat::Workbook);
  dialogs_->replaceAnswers.push_back(true);
  // Held half-way through the record's entries.
  files_.HoldAt([](std::int64_t offset, std::size_t) {
    return offset >= std::int64_t{512 + 96 + 8 * (kEvents / 2)};
  });
  QSignalSpy gone(window, &QObject::destroyed);
  window->findChild<QAction*>(QStringLiteral("RecordSaveShown"))->trigger();
  QVERIFY(files_.WaitUntilHeld());
  QVERIFY(!window->isEnabled());
  dialogs_->yesNoAnswers.push_back(true);
  window->close();
  QCOMPARE(dialogs_->questions, QStringList{QStringLiteral(
                                    "Saving all.xlsx is not finished. Stop and give it up? A "
                                    "workbook is made only at its end: nothing of it is saved.")});
  QVERIFY(!window->isVisible());  // at once
  files_.Release();
  QVERIFY(gone.wait(kOperationTimeoutMs));
  // Given up: the file there before, and nothing beside it.
  QCOMPARE(ReadFile(book), QByteArray("old"));
  QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("all.xlsx*")}, QDir::Files),
           QStringList{QStringLiteral("all.xlsx")});
  QVERIFY(dialogs_->messages.empty());
}

void EventsWorkspaceTest::oneThresholdInTheToolbarAndTheStatisticsTab() {
  RecordWindow* window = Open();
  QVERIFY(window != nullptr);
  auto* toolbar = window->findChild<QLineEdit*>(QStringLiteral("RecordThreshold"));
  auto* statistics =
      window->FullStatistics()->findChild<QLineEdit*>(QStringLiteral("StatisticsThresholds"));
  Type(statistics, QStringLiteral("2 V/m"));
  QVERIFY(Settle(window));
  // Typed in the toolbar: counted first in the Statistics tab, at or above it
  // in both.
  Type(toolbar, QStringLiteral("136"));
  QVERIFY(Settle(window));
  QCOMPARE(window->threshold(), 136.0);
  QCOMPARE(statistics->text(), QString::fromUtf8("136 dBµV/m; 2 V/m"));
  std::uint64_t peaks = 0;
  for (std::uint32_t i = 0; i < kEvents; ++i) {
    peaks += korvan::AtOrAbove(entries_->At(i)->values[0], 136);
  }
  const QString counted = window->FullStatistics()->Cell(
      QString::fromUtf8("Peak (dBµV/m)"), QString::fromUtf8("At or above 136 dBµV/m"), 1);
  QCOMPARE(counted, QLocale().toString(qulonglong(peaks)));
  QVERIFY2(
      window->ThresholdCount().startsWith(
          QString::fromUtf8("At or above the threshold 136 dBµV/m: Peak %1 events").arg(counted)),
      qPrintable(window->ThresholdCount()));
  // Typed in the Statistics tab: the toolbar's, drawn on the chart.
  Type(statistics, QStringLiteral("2 V/m; 138.5"));
  QVERIFY(Settle(window));
  QCOMPARE(window->threshold(), 138.5);
  QCOMPARE(toolbar->text(), QString::fromUtf8("138.5 dBµV/m"));
  QCOMPARE(window->Chart()->threshold(), 138.5);
  // Taken away in the toolbar: gone from both.
  toolbar->clear();
  QVERIFY(Settle(window));
  QCOMPARE(window->threshold(), std::nullopt);
  QCOMPARE(statistics->text(), QStringLiteral("2 V/m"));
}

KORVAN_GUI_TEST_MAIN(EventsWorkspaceTest)

#include "test_events_workspace.moc"
