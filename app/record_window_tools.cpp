// A record window's tools for working with its chart: the views shown back
// and forward, go to an event or a time, the next or previous event at or
// above the threshold (F3, Shift+F3), the cursors and the statistics between
// them, and other records laid over the chart to compare.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "app/event_search.hpp"
#include "app/file_names.hpp"
#include "app/go_to.hpp"
#include "app/message_text.hpp"
#include "app/record_window.hpp"
#include "chart/chart_ranges.hpp"
#include "chart/number_text.hpp"
#include "chart/si_prefix.hpp"
#include "chart/time_axis.hpp"
#include "export/save/export_message.hpp"
#include "export/views/stretch_statistics.hpp"
#include "recording/header_decoder.hpp"
#include "recording/messages.hpp"
#include "recording/opened_recording.hpp"

namespace korvan::app {

namespace {

void Define(QAction& action, const char* name, const QString& text, const QKeySequence& keys,
            const QString& tip) {
  action.setObjectName(QString::fromLatin1(name));
  action.setText(text);
  action.setShortcut(keys);
  action.setStatusTip(tip);
  action.setToolTip(tip);
}

}  // namespace

void RecordWindow::CreateTools() {
  chart::PreviewChart* chart = Chart();
  Define(Back1, "RecordBack", tr("&Back"), QKeySequence(Qt::ALT | Qt::Key_Left),
         tr("Show the view shown before"));
  connect(&Back1, &QAction::triggered, chart, &chart::PreviewChart::Back);
  Define(Forward1, "RecordForward", tr("&Forward"), QKeySequence(Qt::ALT | Qt::Key_Right),
         tr("Show the view shown after, gone back from"));
  connect(&Forward1, &QAction::triggered, chart, &chart::PreviewChart::Forward);
  Define(GoToEvent1, "RecordGoToEvent", tr("Go to &event..."), QKeySequence(Qt::CTRL | Qt::Key_G),
         tr("Bring an event by its number into view and select its row"));
  connect(&GoToEvent1, &QAction::triggered, this, &RecordWindow::GoToEvent);
  Define(GoToTime1, "RecordGoToTime", tr("Go to &time..."),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G),
         tr("Show a time in the middle of the chart and select the event at or after it"));
  connect(&GoToTime1, &QAction::triggered, this, &RecordWindow::GoToTime);
  Define(NextAbove1, "RecordNextAbove", tr("&Next at or above the threshold"),
         QKeySequence(Qt::Key_F3),
         tr("Go to the next event with a value at or above the threshold"));
  connect(&NextAbove1, &QAction::triggered, this, [this] { FindAtOrAbove(true); });
  Define(PreviousAbove1, "RecordPreviousAbove", tr("&Previous at or above the threshold"),
         QKeySequence(Qt::SHIFT | Qt::Key_F3),
         tr("Go to the previous event with a value at or above the threshold"));
  connect(&PreviousAbove1, &QAction::triggered, this, [this] { FindAtOrAbove(false); });
  Define(Cursor1At1, "RecordCursor1", tr("Cursor &1 at the selected event"),
         QKeySequence(Qt::CTRL | Qt::Key_1),
         tr("Put cursor 1 on the event of the selected row (a click on the chart does too)"));
  connect(&Cursor1At1, &QAction::triggered, this, [this] { CursorAtSelected(0); });
  Define(Cursor2At1, "RecordCursor2", tr("Cursor &2 at the selected event"),
         QKeySequence(Qt::CTRL | Qt::Key_2),
         tr("Put cursor 2 on the event of the selected row (a Shift+click on the chart does too)"));
  connect(&Cursor2At1, &QAction::triggered, this, [this] { CursorAtSelected(1); });
  Define(ZoomToCursors1, "RecordZoomToCursors", tr("&Zoom to the cursors"),
         QKeySequence(Qt::CTRL | Qt::Key_K), tr("Show the times from the one cursor to the other"));
  connect(&ZoomToCursors1, &QAction::triggered, this, &RecordWindow::ZoomToCursors);
  Define(ClearCursors1, "RecordClearCursors", tr("C&lear the cursors"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), tr("Take both cursors away"));
  connect(&ClearCursors1, &QAction::triggered, this, [chart] {
    chart->SetCursor(0, std::nullopt);
    chart->SetCursor(1, std::nullopt);
  });
  Define(AddCompared1, "RecordAddCompared", tr("&Add a record to compare..."),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
         tr("Lay a record of this recording or another over the chart, on the same time axis"));
  connect(&AddCompared1, &QAction::triggered, this, &RecordWindow::AddCompared);

  // The Go and Compare menus between the chart's and the events'.
  auto* go = new QMenu(tr("&Go"), this);
  go->addActions({&GoToEvent1, &GoToTime1});
  go->addSeparator();
  go->addActions({&NextAbove1, &PreviousAbove1});
  go->addSeparator();
  go->addActions({&Back1, &Forward1});
  go->addSeparator();
  go->addActions({&Cursor1At1, &Cursor2At1, &ZoomToCursors1, &ClearCursors1});
  auto* compare = new QMenu(tr("Co&mpare"), this);
  compare->addAction(&AddCompared1);
  comparedMenu_ = compare->addMenu(tr("&Remove"));
  comparedMenu_->setObjectName(QStringLiteral("RecordRemoveCompared"));
  const QList<QAction*> menus = menuBar()->actions();
  QAction* before = menus.size() > 1 ? menus.at(1) : nullptr;
  menuBar()->insertMenu(before, go);
  menuBar()->insertMenu(before, compare);
  // Back and forward beside the zoom on the toolbar.
  const QList<QAction*> tools = tools_.actions();
  const qsizetype reset = tools.indexOf(&ResetZoom1);
  QAction* after = reset >= 0 && reset + 1 < tools.size() ? tools.at(reset + 1) : nullptr;
  tools_.insertAction(after, &Back1);
  tools_.insertAction(after, &Forward1);
  view_->addActions({&Back1, &Forward1, &ZoomToCursors1, &ClearCursors1, &AddCompared1});
  table_.addActions({&Cursor1At1, &Cursor2At1, &GoToEvent1});

  connect(chart, &chart::PreviewChart::CursorsChanged, this, &RecordWindow::CursorsMoved);
  connect(chart, &chart::PreviewChart::ShownRangeChanged, this, &RecordWindow::UpdateTools);
  connect(table_.selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &RecordWindow::SelectionToView);
  cursorPanel_->ShowCursors(*chart);
  RebuildComparedMenu();
  UpdateTools();
}

void RecordWindow::UpdateTools() {
  const chart::PreviewChart* chart = Chart();
  Back1.setEnabled(chart->canGoBack());
  Forward1.setEnabled(chart->canGoForward());
  const bool both = chart->cursor(0) && chart->cursor(1);
  ZoomToCursors1.setEnabled(both);
  ClearCursors1.setEnabled(chart->cursor(0) || chart->cursor(1));
  const bool any = whole_->entries() > 0;
  GoToEvent1.setEnabled(any);
  GoToTime1.setEnabled(any);
  // Without a threshold they say to type one.
  NextAbove1.setEnabled(any && whole_->count > 0);
  PreviousAbove1.setEnabled(any && whole_->count > 0);
}

void RecordWindow::SelectionToView() {
  const QItemSelection selection = table_.SelectedRows();
  if (selection.size() != 1 || selection.front().height() != 1) return;
  const std::optional<EventRow> event =
      model_->EventOfRow(static_cast<std::uint64_t>(selection.front().top()));
  if (!event) return;
  searchAt_ = event->index;
  if (event->time.valid) BringIntoView(static_cast<double>(event->time.seconds));
}

void RecordWindow::BringIntoView(double seconds) {
  chart::PreviewChart* chart = Chart();
  if (!chart->timeView().shown().Contains(seconds)) chart->CentreOn(seconds);
}

void RecordWindow::GoToEvent() {
  const std::uint32_t events = whole_->entries();
  const std::optional<QString> typed = dialogs_.AskGoTo(
      this, GoToKind::Event, tr("The event's number, from 1 to %1:").arg(GroupedCount(events)),
      searchAt_ ? QString::number(*searchAt_ + 1) : QString());
  if (!typed) return;
  const std::optional<std::uint32_t> entry = EventEntryOf(*typed, events);
  if (!entry) {
    dialogs_.ShowMessage(this,
                         tr("\"%1\" is no event of this record: its events are 1 to %2")
                             .arg(typed->trimmed(), GroupedCount(events)),
                         MessageIcon::Warning);
    return;
  }
  GoToEntry(*entry);
}

void RecordWindow::GoToEntry(std::uint32_t entry) {
  searchAt_ = entry;
  const std::optional<EventRow> event = model_->Event(entry);
  if (event && event->time.valid) BringIntoView(static_cast<double>(event->time.seconds));
  SelectEntry(entry);
}

void RecordWindow::GoToTime() {
  const chart::PreviewChart* chart = Chart();
  const chart::Range shown = chart->timeView().shown();
  const double middle = std::floor(shown.low / 2 + shown.high / 2);
  const QString hint =
      whole_->date
          ? tr("A time of day (10:02, 10:02:03) on the record's first day, or a date and time "
               "(2025-03-15 10:02:03):")
          : tr("A time of day (10:02, 10:02:03) on the record's first day, or on a day after it "
               "(+1d 06:00):");
  const std::optional<QString> typed = dialogs_.AskGoTo(
      this, GoToKind::Time, hint, chart::EventTimeText(middle, whole_->date).trimmed());
  if (!typed) return;
  const double first = whole_->series[0].empty() ? 0 : whole_->series[0].front().seconds;
  QString why;
  const std::optional<double> seconds = chart::SecondsOf(*typed, whole_->date, first, false, &why);
  if (!seconds) {
    dialogs_.ShowMessage(this, why, MessageIcon::Warning);
    return;
  }
  Chart()->CentreOn(*seconds);
  // The first event at or after it.
  worker_->Post<EntryRange>(
      RecordWorker::Kind::Search,
      [whole = whole_, record = record_, at = *seconds](InputFile& file, Progress& progress) {
        return EntriesBetween(file, record, *whole, at, std::numeric_limits<double>::max(),
                              progress);
      },
      [this](EntryRange found) {
        if (found.empty()) {
          SetTableNote(tr("No event at or after that time"));
          return;
        }
        searchAt_ = found.first;
        SelectEntry(found.first);
      });
}

void RecordWindow::FindAtOrAbove(bool forward) {
  const std::optional<double> threshold = CurrentThreshold();
  if (!threshold) {
    SetTableNote(tr("Type a threshold first"));
    return;
  }
  // On from the event gone to last, else from the times shown.
  std::int64_t from = forward ? -1 : std::int64_t{whole_->entries()};
  if (searchAt_) {
    from = *searchAt_;
  } else if (const std::optional<EntryRange> shown = ShownEntries()) {
    from = forward ? std::int64_t{shown->first} - 1 : std::int64_t{shown->end};
  }
  const QString limit = chart::NumberText(*threshold, chart::LabelUnitOf(whole_->unit));
  worker_->Post<std::optional<EventRow>>(
      RecordWorker::Kind::Search,
      [whole = whole_, record = record_, from, forward, t = *threshold](InputFile& file,
                                                                        Progress& progress) {
        return app::FindAtOrAbove(file, record, *whole, from, forward, t, progress);
      },
      [this, forward, from, limit](std::optional<EventRow> found) {
        if (!found) {
          const QString where = from < 0 || from >= std::int64_t{whole_->entries()}
                                    ? QString()
                                    : (forward ? tr(" after event %1") : tr(" before event %1"))
                                          .arg(GroupedCount(static_cast<std::uint64_t>(from) + 1));
          SetTableNote(tr("No event at or above %1%2").arg(limit, where));
          return;
        }
        searchAt_ = found->index;
        if (found->time.valid) BringIntoView(static_cast<double>(found->time.seconds));
        SelectEntry(
            found->index,
            tr("Event %1 at or above %2: %3")
                .arg(GroupedCount(found->index + 1), limit,
                     found->time.valid ? chart::EventTimeText(
                                             static_cast<double>(found->time.seconds), whole_->date)
                                       : tr("its time stamp is no time of day")));
      });
}

void RecordWindow::CursorAtSelected(std::size_t which) {
  const QItemSelection selection = table_.SelectedRows();
  if (selection.isEmpty()) {
    SetTableNote(tr("Select the row of the event first"));
    return;
  }
  // The first of the rows selected.
  int top = selection.front().top();
  for (const QItemSelectionRange& range : selection) top = std::min(top, range.top());
  const std::optional<EventRow> event = model_->EventOfRow(static_cast<std::uint64_t>(top));
  const std::size_t column = model_->MarkedColumn();
  if (!event || column >= whole_->count) return;
  const double seconds = static_cast<double>(event->time.seconds);
  Chart()->SetCursor(which, chart::ChartPoint{SeriesPoint{seconds, event->index + 1,
                                                          event->values[column], event->time.valid},
                                              column});
  if (event->time.valid) BringIntoView(seconds);
}

void RecordWindow::CursorsMoved() {
  const chart::PreviewChart* chart = Chart();
  cursorPanel_->ShowCursors(*chart);
  UpdateTools();
  const std::optional<chart::ChartPoint>& a = chart->cursor(0);
  const std::optional<chart::ChartPoint>& b = chart->cursor(1);
  if (!a || !b) return;
  const std::uint32_t first = std::min(a->event.eventNumber, b->event.eventNumber);
  const std::uint32_t last = std::max(a->event.eventNumber, b->event.eventNumber);
  const EntryRange between{first - 1, last};
  worker_->Post<RecordStatistics>(
      RecordWorker::Kind::CursorStatistics,
      [whole = whole_, record = record_, between, options = statisticsOptions_](
          InputFile& file, Progress& progress) {
        return StatisticsOfStretch(file, record, *whole, between, options, progress);
      },
      [this, between](RecordStatistics counted) {
        if (counted.result.status == ExportStatus::Stopped) return;
        // For the cursors where they stand still.
        const chart::PreviewChart* now = Chart();
        if (!now->cursor(0) || !now->cursor(1)) return;
        const std::uint32_t low =
            std::min(now->cursor(0)->event.eventNumber, now->cursor(1)->event.eventNumber);
        const std::uint32_t high =
            std::max(now->cursor(0)->event.eventNumber, now->cursor(1)->event.eventNumber);
        if (!(EntryRange{low - 1, high} == between)) return;
        cursorPanel_->ShowBetween(counted);
      });
}

void RecordWindow::ZoomToCursors() {
  const chart::PreviewChart* chart = Chart();
  if (!chart->cursor(0) || !chart->cursor(1)) return;
  Chart()->ShowTimes(
      chart::Around(chart->cursor(0)->event.seconds, chart->cursor(1)->event.seconds));
}

RecordWorker& RecordWindow::WorkerOf(const QString& path) {
  if (QFileInfo(path) == QFileInfo(recording_)) return *worker_;
  const auto it = comparedWorkers_.find(path);
  if (it != comparedWorkers_.end()) return *it->second;
  auto* worker = new RecordWorker(files_, PathOf(path), this);
  connect(worker, &RecordWorker::Idle, this, [this] {
    if (!worker_->busy() && comparing_ == 0) emit Settled();
  });
  comparedWorkers_.emplace(path, worker);
  return *worker;
}

void RecordWindow::AddCompared() {
  const std::optional<QString> path =
      dialogs_.AskOpenPath(this, QFileInfo(recording_).absolutePath());
  if (!path) return;
  RecordWorker& worker = WorkerOf(*path);
  if (!worker.ok()) {
    dialogs_.ShowMessage(this, FailureText(messages::kErrorFileRead, *path), MessageIcon::Error);
    return;
  }
  ++comparing_;
  worker.Post<RecordList>(
      RecordWorker::Kind::Compared,
      [](InputFile& file, Progress& progress) { return ScanRecording(file, progress); },
      [this, path = *path](RecordList list) {
        --comparing_;
        PickCompared(path, list);
      });
}

void RecordWindow::PickCompared(const QString& path, const RecordList& list) {
  if (list.outcome != ScanOutcome::Listed) {
    const std::string_view message = OpenMessage(OutcomeOf(list.outcome));
    if (!message.empty()) {
      dialogs_.ShowMessage(this, FailureText(message, path, list.error), MessageIcon::Error);
    }
    return;
  }
  QStringList lines;
  for (const std::string& line : list.lines) {
    // Single-byte text: the 0xB5 of dBµV is Latin-1's micro sign.
    const std::string_view shown = ListText(line);
    lines.append(QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size())));
  }
  const std::optional<int> index = dialogs_.AskRecord(this, path, lines);
  if (!index || *index < 0 || static_cast<std::size_t>(*index) >= list.lines.size()) return;
  const ListedRecord record = ListedAt(list, static_cast<std::size_t>(*index));
  // As finely as the window's own record.
  const auto columns = static_cast<std::size_t>(kWidth * devicePixelRatioF());
  ++comparing_;
  WorkerOf(path).Post<RecordSeries>(
      RecordWorker::Kind::Compared,
      [record, columns](InputFile& file, Progress& progress) {
        return ReadRecordSeries(file, record, columns, progress);
      },
      [this, path, record](RecordSeries series) {
        --comparing_;
        if (series.result.status == ExportStatus::Stopped) return;
        if (const std::string message = ExportMessage(series.result); !message.empty()) {
          dialogs_.ShowMessage(this, FailureText(message, path, series.result.error),
                               MessageIcon::Warning);
        }
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(QFileInfo(path).fileName())
                                 .arg(record.listNumber, 5, 10, QLatin1Char('0'))
                                 .arg(FromCore(series.modeName));
        Chart()->AddCompared(series, name);
        RebuildComparedMenu();
        if (!worker_->busy()) emit Settled();
      });
}

void RecordWindow::RebuildComparedMenu() {
  comparedMenu_->clear();
  const auto& compared = Chart()->compared();
  comparedMenu_->setEnabled(!compared.empty());
  for (const chart::ComparedRecord& c : compared) {
    QAction* remove = comparedMenu_->addAction(c.name);
    remove->setStatusTip(tr("Take %1 off the chart").arg(c.name));
    connect(remove, &QAction::triggered, this, [this, id = c.id] {
      Chart()->RemoveCompared(id);
      // Not while the menu's action is being triggered.
      QMetaObject::invokeMethod(
          this, [this] { RebuildComparedMenu(); }, Qt::QueuedConnection);
    });
  }
}

}  // namespace korvan::app
