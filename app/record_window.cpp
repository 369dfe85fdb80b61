#include "app/record_window.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>

#include "app/chart_picture.hpp"
#include "app/file_names.hpp"
#include "app/message_text.hpp"
#include "app/remembered_places.hpp"
#include "app/shared_threshold.hpp"
#include "app/typed_input.hpp"
#include "chart/number_text.hpp"
#include "chart/range_statistics.hpp"
#include "chart/si_prefix.hpp"
#include "export/save/export_message.hpp"
#include "export/views/chosen_tally.hpp"
#include "export/views/stretch_statistics.hpp"
#include "export/views/value_histogram.hpp"
#include "recording/messages.hpp"

namespace korvan::app {

namespace {

constexpr int kThresholdEditCharacters = 12;
// How much of the window the chart takes at first, and the table of the rest.
constexpr int kChartShare = 55;
constexpr int kTableShare = 78;
// The least height of the chart itself: a plot of four value labels and more
// (their steps are kValueLabelPixels apart) with its time labels and legend.
constexpr int kLeastChartHeight = 240;
// Below this height of the screen the table's filters are folded at first.
constexpr int kUnfoldedFiltersHeight = 800;
// A table row's pixels above and below its text.
constexpr int kRowMargin = 4;

QString NoteOf(const RecordSeries& series) {
  const std::uint32_t entries = series.entries();
  QString note = entries == 1 ? RecordWindow::tr("1 event")
                              : RecordWindow::tr("%1 events").arg(GroupedCount(entries));
  if (!series.columns.empty() && series.count > 0) {
    note += RecordWindow::tr(
        ", each pixel column drawn as the band of its lowest to highest value with its mean, every "
        "event once zoomed in");
  }
  // A stop shows no window; what else did not come out whole says so.
  if (const std::string message = ExportMessage(series.result); !message.empty()) {
    note += QStringLiteral("; ") + FromCore(message);
  }
  return note;
}

// "Peak: lowest 1.2 V/m, highest 3.4 V/m, mean 2.1 V/m (3 overflows, not in
// these)", with SI prefixes as the chart's labels have them.
QString SeriesLine(const QString& name, const chart::SeriesStatistics& s, const std::string& unit) {
  QString line = name + QStringLiteral(": ");
  if (s.numbers == 0) {
    line += RecordWindow::tr("no number");
  } else {
    const chart::LabelUnit label = chart::LabelUnitOf(unit);
    line += RecordWindow::tr("lowest %1, highest %2, mean %3")
                .arg(chart::SiText(s.lowest, label), chart::SiText(s.highest, label),
                     chart::SiText(s.mean, label));
  }
  QStringList others;
  if (s.overflows > 0) {
    others.append(RecordWindow::tr("%1 overflows").arg(GroupedCount(s.overflows)));
  }
  if (s.infinite > 0) {
    others.append(RecordWindow::tr("%1 beyond a float").arg(GroupedCount(s.infinite)));
  }
  if (s.empty > 0) others.append(RecordWindow::tr("%1 empty").arg(GroupedCount(s.empty)));
  if (!others.isEmpty()) {
    line += RecordWindow::tr(" (%1, not in these)").arg(others.join(QStringLiteral(", ")));
  }
  return line;
}

QString CountText(const chart::EventCount& n) {
  if (n.exact()) {
    return n.least == 1 ? RecordWindow::tr("1 event")
                        : RecordWindow::tr("%1 events").arg(GroupedCount(n.least));
  }
  return RecordWindow::tr("%1 to %2 events").arg(GroupedCount(n.least), GroupedCount(n.most));
}

// "Selected: 12 events (events 5 to 20,000). Peak: lowest …", as the shown
// range's are given.
QString SelectionText(const ChosenTally& tally, const std::string& unit) {
  if (tally.events == 0) return RecordWindow::tr("Selected: no event");
  QString text =
      RecordWindow::tr("Selected: %1 (events %2 to %3)")
          .arg(tally.events == 1 ? RecordWindow::tr("1 event")
                                 : RecordWindow::tr("%1 events").arg(GroupedCount(tally.events)),
               GroupedCount(tally.firstEvent), GroupedCount(tally.lastEvent));
  for (std::size_t c = 0; c < tally.count; ++c) {
    const ValueTally& t = tally.values[c];
    chart::SeriesStatistics s;
    s.numbers = t.numbers;
    s.overflows = t.overflows;
    s.infinite = t.infinite;
    s.empty = t.empty;
    if (t.numbers > 0) {
      s.lowest = t.lowest;
      s.highest = t.highest;
      s.mean = t.sum / static_cast<double>(t.numbers);
    }
    text += (c == 0 ? QStringLiteral(". ") : QStringLiteral("; ")) +
            SeriesLine(chart::PreviewChart::ColumnName(c, tally.count), s, unit);
  }
  return text;
}

// Whether an entry holds a value the table shows as it shows `value`: the
// value columns' readings that do, as tables. Nothing where the record's
// header cannot be read.
std::function<bool(const WalkEntry&)> ValueMatch(InputFile& file, const ListedRecord& record,
                                                 double value, const QLocale& locale) {
  WalkedRecord walked;
  ExportResult started;
  if (!StartWalk(file, record, walked, started) || !walked.columns) return {};
  const ValueColumns& columns = *walked.columns;
  const chart::LabelUnit unit = chart::LabelUnitOf(columns.unit);
  const QString sought = chart::RecordNumberText(value, unit, columns.notation, locale);
  constexpr std::size_t kReadings = std::size_t{1} << 16;
  auto tables = std::make_shared<std::array<std::vector<bool>, 2>>();
  for (std::size_t c = 0; c < columns.count(); ++c) {
    (*tables)[c].assign(kReadings, false);
    for (std::size_t r = 0; r < kReadings; ++r) {
      const ColumnValue v = columns.Value(static_cast<std::int16_t>(r));
      (*tables)[c][r] =
          (v.state == ColumnValue::State::Number || v.state == ColumnValue::State::Overflow) &&
          chart::RecordNumberText(v.value, unit, columns.notation, locale) == sought;
    }
  }
  return [tables, count = columns.count()](const WalkEntry& e) {
    for (std::size_t c = 0; c < count; ++c) {
      if ((*tables)[c][static_cast<std::uint16_t>(ReadingOf(c, e.bytes()))]) return true;
    }
    return false;
  };
}

// The settings of a summary line: what follows its "//", blanks closed up.
QString SettingsOf(const std::string& summary) {
  const QString line = QString::fromLatin1(summary.data(), static_cast<qsizetype>(summary.size()));
  const qsizetype at = line.indexOf(QStringLiteral("//"));
  return (at < 0 ? line : line.mid(at + 2)).simplified();
}

}  // namespace

RecordWindow::RecordWindow(const RecordSeries& series, const RecordSource& source, Dialogs& dialogs,
                           QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      dialogs_(dialogs),
      files_(source.files),
      recording_(source.recording),
      record_(source.record),
      whole_(std::make_shared<const RecordSeries>(series)),
      statisticsOptions_(RememberedPlaces().Statistics()),
      worker_(new RecordWorker(source.files, PathOf(source.recording), this)),
      view_(new chart::ChartView(std::make_unique<chart::PreviewChart>(series, record_.listNumber),
                                 &chartPane_)),
      statisticsView_(new StatisticsView(series.unit, statisticsOptions_, &tabs_)) {
  setObjectName(QStringLiteral("RecordWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  const QString record = QStringLiteral("%1 %2")
                             .arg(record_.listNumber, 5, 10, QLatin1Char('0'))
                             .arg(FromCore(series.modeName));
  setWindowTitle(QStringLiteral("%1 — %2").arg(QFileInfo(recording_).fileName(), record));
  picture_.path = QStringLiteral("%1_%2.png")
                      .arg(record_.listNumber, 5, 10, QLatin1Char('0'))
                      .arg(FromCore(series.modeName));

  std::error_code error;
  model_ = new EventsModel(files_.OpenRead(PathOf(recording_), error), record_, whole_, this);

  view_->setObjectName(QStringLiteral("RecordChart"));
  note_.setObjectName(QStringLiteral("RecordNote"));
  note_.setText(NoteOf(series));
  note_.setWordWrap(true);
  statistics_.setObjectName(QStringLiteral("RecordStatistics"));
  statistics_.setWordWrap(true);
  statistics_.setTextInteractionFlags(Qt::TextSelectableByMouse);
  thresholdCount_.setObjectName(QStringLiteral("RecordThresholdCount"));
  thresholdCount_.setWordWrap(true);
  statisticsBox_.setObjectName(QStringLiteral("StatisticsPanel"));
  statisticsBox_.setTitle(tr("Shown range"));
  statisticsLayout_.addWidget(&statistics_);
  statisticsLayout_.addWidget(&thresholdCount_);
  statisticsLayout_.addWidget(&selectionStatistics_);
  statisticsLayout_.addWidget(&note_);
  statisticsLayout_.addStretch(1);

  CreateTable();
  eventsSave_ =
      new EventsSave(*this, dialogs_, files_, recording_, record_, FromCore(series.modeName));
  connect(eventsSave_, &EventsSave::Ended, this, [this](const QString& notice) {
    SetTableNote(notice);
    // Closed while it saved: gone now.
    if (closingAfterSave_) close();
  });
  selectionStatistics_.setObjectName(QStringLiteral("SelectionStatistics"));
  selectionStatistics_.setWordWrap(true);
  selectionStatistics_.setTextInteractionFlags(Qt::TextSelectableByMouse);
  selectionStatistics_.hide();
  // Below the chart the events table and, in a tab beside it, the statistics
  // in full; the shown range's at a glance beside both.
  tabs_.setObjectName(QStringLiteral("RecordTabs"));
  tabs_.addTab(&tablePanel_, tr("Events ta&ble"));
  tabs_.addTab(statisticsView_, tr("&Statistics"));
  tabs_.setDocumentMode(true);
  // What the table shows, beside its tab: a line less above its rows.
  tabs_.setCornerWidget(&filterRow_, Qt::TopRightCorner);
  tabs_.installEventFilter(this);
  split_.setObjectName(QStringLiteral("RecordSplit"));
  // Under the chart, the whole record to pan by (a dense one's events per
  // minute or hour).
  chartLayout_.setContentsMargins(0, 0, 0, 0);
  chartLayout_.setSpacing(0);
  chartLayout_.addWidget(view_, 1);
  overview_ = new chart::OverviewStrip(*view_, &chartPane_);
  chartLayout_.addWidget(overview_);
  // However small the window, room for a plot of a few value labels.
  chartPane_.setMinimumHeight(kLeastChartHeight + overview_->height());
  split_.addWidget(&chartPane_);
  lower_.addWidget(&tabs_);
  sideLayout_.setContentsMargins(0, 0, 0, 0);
  // The cursors first: on a small screen the shown range's figures scroll.
  cursorPanel_ = new CursorPanel(&sidePanel_);
  sideLayout_.addWidget(cursorPanel_);
  sideLayout_.addWidget(&statisticsBox_, 1);
  sideScroll_.setWidget(&sidePanel_);
  sideScroll_.setWidgetResizable(true);
  sideScroll_.setFrameShape(QFrame::NoFrame);
  sideScroll_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lower_.addWidget(&sideScroll_);
  lower_.setStretchFactor(0, kTableShare);
  lower_.setStretchFactor(1, 100 - kTableShare);
  split_.addWidget(&lower_);
  split_.setStretchFactor(0, kChartShare);
  split_.setStretchFactor(1, 100 - kChartShare);
  // Shares of whatever room the window has.
  split_.setSizes({kChartShare * 100, (100 - kChartShare) * 100});
  lower_.setSizes({kTableShare * 100, (100 - kTableShare) * 100});
  split_.setChildrenCollapsible(false);
  setCentralWidget(&split_);
  // The statistics tab has the shown range's column itself, and the room the
  // panel takes for its three columns on a small screen. (Tied to the panel,
  // which goes before the tabs do as the window closes.)
  connect(&tabs_, &QTabWidget::currentChanged, &sideScroll_, [this](int index) {
    sideScroll_.setVisible(tabs_.widget(index) != statisticsView_);
    filterRow_.setVisible(tabs_.widget(index) == &tablePanel_);
  });
  connect(statisticsView_, &StatisticsView::OptionsChanged, this,
          &RecordWindow::StatisticsOptionsChanged);
  // The record's values, from its read for the chart.
  statisticsView_->SetDistribution({DistributionOf(*whole_, 0), DistributionOf(*whole_, 1)},
                                   whole_->count);

  CreateActions();
  CreateTools();
  connect(Chart(), &chart::PreviewChart::ShownRangeChanged, this, &RecordWindow::ShownRangeChanged);
  connect(view_, &chart::ChartView::PointClicked, this, &RecordWindow::PointClicked);
  connect(worker_, &RecordWorker::Idle, this, [this] {
    if (!worker_->busy()) emit Settled();
  });
  // The chart, then the table, by Tab.
  setTabOrder(view_, &table_);
  // The threshold the statistics were counted at last, in the record's unit.
  ShowThreshold();
  UpdateTableNote();
  CountRecord();
  resize(kWidth, kHeight);
  view_->setFocus();
}

void RecordWindow::SetTableNote(const QString& text) {
  tableNote_.setText(text);
  tableNote_.setToolTip(text);
  FitTableNote();
}

void RecordWindow::FitTableNote() {
  // The row beside the tabs is as wide as it asks; its note no wider than
  // what the tabs and its boxes leave.
  const int note = std::min(tableNote_.sizeHint().width(), tableNote_.maximumWidth());
  const int others = filterRow_.sizeHint().width() - note;
  tableNote_.setMaximumWidth(
      std::max(0, tabs_.width() - tabs_.tabBar()->sizeHint().width() - others));
}

bool RecordWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &tabs_ && event->type() == QEvent::Resize) FitTableNote();
  return QMainWindow::eventFilter(watched, event);
}

RecordWindow::~RecordWindow() {
  // The row beside the tabs and its note go before them: the tabs hold their
  // corner by a plain pointer, and are laid out as their children go.
  tabs_.removeEventFilter(this);
  tabs_.setCornerWidget(nullptr, Qt::TopRightCorner);
}

void RecordWindow::CreateTable() {
  tablePanel_.setObjectName(QStringLiteral("EventsPanel"));
  tableLayout_.setContentsMargins(0, 0, 0, 0);
  auto* filters = new QHBoxLayout(&filterRow_);
  filters->setContentsMargins(4, 2, 4, 0);
  // Short, beside the tabs; their tips say them in full.
  aboveOnly_.setObjectName(QStringLiteral("AboveOnly"));
  aboveOnly_.setText(tr("&At or above threshold"));
  aboveOnly_.setToolTip(tr("Only the events with a value at or above the threshold typed above"));
  shownOnly_.setObjectName(QStringLiteral("ShownOnly"));
  shownOnly_.setText(tr("In shown ra&nge"));
  shownOnly_.setToolTip(tr("Only the events of the time range the chart shows"));
  filters->addWidget(&aboveOnly_);
  filters->addWidget(&shownOnly_);
  filtersShown_.setObjectName(QStringLiteral("FiltersShown"));
  filtersShown_.setText(tr("F&ilters"));
  filtersShown_.setToolTip(tr("Show or fold the filters by value, time and state"));
  filtersShown_.setCheckable(true);
  filters->addWidget(&filtersShown_);
  filters->addSpacing(8);
  // The note beside them: on a small screen every line under the tabs is a row
  // of the table's.
  tableNote_.setObjectName(QStringLiteral("EventsNote"));
  filters->addWidget(&tableNote_, 1);
  connect(&aboveOnly_, &QCheckBox::toggled, this, &RecordWindow::RequestRows);
  connect(&shownOnly_, &QCheckBox::toggled, this, &RecordWindow::RequestRows);

  table_.setObjectName(QStringLiteral("EventsTable"));
  // Rows of one height, set before there are rows: millions of them cost
  // nothing to lay out, and none is resized on its own.
  table_.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_.verticalHeader()->setDefaultSectionSize(table_.fontMetrics().height() + kRowMargin);
  table_.verticalHeader()->hide();
  table_.SetRowsModel(model_);
  table_.setSelectionBehavior(QAbstractItemView::SelectRows);
  table_.setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_.setSortingEnabled(true);
  table_.horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  table_.horizontalHeader()->setSortIndicatorShown(true);
  table_.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_.horizontalHeader()->setStretchLastSection(true);
  table_.setWordWrap(false);
  table_.setAlternatingRowColors(true);
  table_.setContextMenuPolicy(Qt::ActionsContextMenu);
  // Wide enough for their texts, with a cell's margins.
  const QFontMetrics metrics = table_.fontMetrics();
  const int margins = 3 * table_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
  const auto width = [&](const QString& text) { return metrics.horizontalAdvance(text) + margins; };
  table_.setColumnWidth(0, width(QStringLiteral("000000000")));
  table_.setColumnWidth(1, width(QStringLiteral("0000-00-00 00:00:00")));
  for (int c = 2; c < model_->columnCount(); ++c) {
    table_.setColumnWidth(c, std::max(width(model_->Titles().value(c)),
                                      width(c % 2 == 0 ? QStringLiteral("-0.000000000e-000")
                                                       : QStringLiteral("overflow"))));
  }
  filterBar_ = new EventsFilterBar(whole_->unit, whole_->count, whole_->date, &tablePanel_);
  connect(filterBar_, &EventsFilterBar::Changed, this, &RecordWindow::RequestRows);
  tableLayout_.addWidget(filterBar_);
  // Folded at first on a small screen, where the table's rows need its room.
  const QScreen* screen = QGuiApplication::primaryScreen();
  filtersShown_.setChecked(screen == nullptr ||
                           screen->availableGeometry().height() >= kUnfoldedFiltersHeight);
  filterBar_->setVisible(filtersShown_.isChecked());
  connect(&filtersShown_, &QToolButton::toggled, filterBar_, &QWidget::setVisible);
  findBar_ = new EventsFindBar(whole_->unit, whole_->date, &tablePanel_);
  connect(findBar_, &EventsFindBar::FindRequested, this, &RecordWindow::Find);
  connect(findBar_, &EventsFindBar::Closed, this, [this] { table_.setFocus(); });
  tableLayout_.addWidget(findBar_);
  tableRowLayout_.setContentsMargins(0, 0, 0, 0);
  tableRowLayout_.setSpacing(0);
  tableRowLayout_.addWidget(&table_, 1);
  tableRowLayout_.addWidget(table_.RowsBar());
  tableLayout_.addWidget(&tableRow_, 1);

  // Shift+click on a header adds a sort key.
  connect(&table_, &EventsTable::HeaderPressed, model_, [this](Qt::KeyboardModifiers modifiers) {
    model_->AddSortKey(modifiers.testFlag(Qt::ShiftModifier));
  });
  connect(model_, &EventsModel::SortRequested, this, [this](RowOrder order) {
    order_ = order;
    // The header's mark on the first key; the others say their place.
    const EventsModel::SortKey first = model_->SortKeys().front();
    {
      const QSignalBlocker quiet(table_.horizontalHeader());
      table_.horizontalHeader()->setSortIndicator(first.column, first.order);
    }
    RequestRows();
  });
  connect(model_, &EventsModel::EntriesWanted, this,
          [this](std::uint64_t first, std::uint64_t count) {
            auto rows = std::make_shared<const EventRows>(model_->rows());
            worker_->Post<std::vector<std::uint32_t>>(
                RecordWorker::Kind::Entries,
                [rows, record = record_, first, count](InputFile& file, Progress& progress) {
                  return rows->Entries(file, record, first, count, progress);
                },
                [this, rows, first](std::vector<std::uint32_t> entries) {
                  // For the rows shown still, not for an order given up meanwhile.
                  if (rows->order() == model_->rows().order() &&
                      rows->filter() == model_->rows().filter()) {
                    model_->AddEntries(first, std::move(entries));
                  }
                });
          });
  connect(table_.selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &RecordWindow::UpdateMarks);
  connect(table_.selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &RecordWindow::CountSelection);
  connect(model_, &QAbstractItemModel::modelReset, this, &RecordWindow::CountSelection);
  connect(model_, &QAbstractItemModel::dataChanged, this, &RecordWindow::UpdateMarks);
}

void RecordWindow::CreateActions() {
  SaveChart1.setObjectName(QStringLiteral("RecordSaveChart"));
  SaveChart1.setText(tr("&Save chart as..."));
  SaveChart1.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  SaveChart1.setStatusTip(tr("Save the chart as it is shown as a PNG picture, an SVG or a PDF"));
  connect(&SaveChart1, &QAction::triggered, this, &RecordWindow::SaveChart);

  Copy1.setObjectName(QStringLiteral("RecordCopy"));
  Copy1.setText(tr("&Copy"));
  Copy1.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  Copy1.setStatusTip(tr("Copy the selected events from the table, or the chart from the chart"));
  connect(&Copy1, &QAction::triggered, this, &RecordWindow::Copy);

  CopyChart1.setObjectName(QStringLiteral("RecordCopyChart"));
  CopyChart1.setText(tr("Copy c&hart"));
  CopyChart1.setStatusTip(tr("Copy the chart as it is shown to the clipboard"));
  connect(&CopyChart1, &QAction::triggered, this, &RecordWindow::CopyChart);

  CopyRows1.setObjectName(QStringLiteral("RecordCopyRows"));
  CopyRows1.setText(tr("Copy selected &events"));
  CopyRows1.setStatusTip(tr("Copy the selected events as the table shows them"));
  connect(&CopyRows1, &QAction::triggered, this,
          [this] { CopyRows(EventsModel::Digits::AsShown); });

  CopyFull1.setObjectName(QStringLiteral("RecordCopyFull"));
  CopyFull1.setText(tr("Copy with full &precision"));
  CopyFull1.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  CopyFull1.setStatusTip(
      tr("Copy the selected events with every digit of their values, as numbers a spreadsheet "
         "takes in"));
  connect(&CopyFull1, &QAction::triggered, this, [this] { CopyRows(EventsModel::Digits::Full); });

  chart::PreviewChart* chart = Chart();
  LogScale1.setObjectName(QStringLiteral("RecordLogScale"));
  LogScale1.setText(tr("&Logarithmic value axis"));
  LogScale1.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  LogScale1.setCheckable(true);
  LogScale1.setChecked(chart->logScale());
  LogScale1.setEnabled(chart->logScaleOffered());
  const std::string& unit = chart->record().unit;
  LogScale1.setToolTip(chart->logScaleOffered() ? tr("Values in decades")
                       : chart::IsDecibelUnit(unit)
                           ? tr("The values are in decibels, a logarithm already")
                           : tr("No value lies above zero"));
  LogScale1.setStatusTip(LogScale1.toolTip());
  connect(&LogScale1, &QAction::toggled, chart, &chart::PreviewChart::SetLogScale);

  ResetZoom1.setObjectName(QStringLiteral("RecordResetZoom"));
  ResetZoom1.setText(tr("&Reset zoom"));
  ResetZoom1.setShortcut(QKeySequence(Qt::Key_Home));
  ResetZoom1.setStatusTip(tr("Show the whole record"));
  connect(&ResetZoom1, &QAction::triggered, chart, &chart::PreviewChart::ResetZoom);

  Find1.setObjectName(QStringLiteral("RecordFind"));
  Find1.setText(tr("F&ind..."));
  Find1.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  Find1.setStatusTip(tr("Find an event by its number, its time or a value, in the table's order"));
  connect(&Find1, &QAction::triggered, this, [this] {
    tabs_.setCurrentWidget(&tablePanel_);
    findBar_->Open();
  });

  SaveShown1.setObjectName(QStringLiteral("RecordSaveShown"));
  SaveShown1.setText(tr("Save events &shown as..."));
  SaveShown1.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  SaveShown1.setStatusTip(
      tr("Save the events the table shows (what its filters keep) as a CSV, a workbook or a tidy "
         "CSV"));
  connect(&SaveShown1, &QAction::triggered, this, [this] { SaveEvents(false); });

  SaveSelected1.setObjectName(QStringLiteral("RecordSaveSelected"));
  SaveSelected1.setText(tr("Save se&lected events as..."));
  SaveSelected1.setStatusTip(
      tr("Save the events of the rows selected as a CSV, a workbook or a tidy CSV"));
  connect(&SaveSelected1, &QAction::triggered, this, [this] { SaveEvents(true); });

  Filter1.setObjectName(QStringLiteral("RecordFilter"));
  Filter1.setText(tr("&Filter events"));
  Filter1.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  Filter1.setStatusTip(tr("Go to the table's filter"));
  connect(&Filter1, &QAction::triggered, this, [this] {
    tabs_.setCurrentWidget(&tablePanel_);
    filtersShown_.setChecked(true);
    aboveOnly_.setFocus(Qt::ShortcutFocusReason);
  });

  Close1.setObjectName(QStringLiteral("RecordClose"));
  Close1.setText(tr("Cl&ose"));
  Close1.setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
  connect(&Close1, &QAction::triggered, this, &QWidget::close);

  QMenu* chartMenu = menuBar()->addMenu(tr("C&hart"));
  chartMenu->addAction(&SaveChart1);
  chartMenu->addAction(&CopyChart1);
  chartMenu->addSeparator();
  chartMenu->addAction(&LogScale1);
  chartMenu->addAction(&ResetZoom1);
  chartMenu->addSeparator();
  chartMenu->addAction(&Close1);
  QMenu* events = menuBar()->addMenu(tr("&Events"));
  events->addAction(&Copy1);
  events->addAction(&CopyRows1);
  events->addAction(&CopyFull1);
  events->addSeparator();
  events->addAction(&Filter1);
  events->addAction(&Find1);
  events->addSeparator();
  events->addAction(&SaveShown1);
  events->addAction(&SaveSelected1);
  // The chart's own menu on a right click, and the table's.
  view_->setContextMenuPolicy(Qt::ActionsContextMenu);
  view_->addActions({&SaveChart1, &CopyChart1, &LogScale1, &ResetZoom1});
  table_.addActions({&CopyRows1, &CopyFull1, &Filter1, &Find1, &SaveShown1, &SaveSelected1});

  tools_.setObjectName(QStringLiteral("RecordTools"));
  tools_.setMovable(false);
  tools_.setFloatable(false);
  tools_.setToolButtonStyle(Qt::ToolButtonTextOnly);
  tools_.addAction(&LogScale1);
  tools_.addAction(&ResetZoom1);
  tools_.addSeparator();
  auto* thresholdLabel = new QLabel(tr("&Threshold:"), &tools_);
  tools_.addWidget(thresholdLabel);
  thresholdEdit_.setObjectName(QStringLiteral("RecordThreshold"));
  // Its text has the unit ("140 dBµV/m"); so has its hint while it is empty.
  thresholdEdit_.setPlaceholderText(tr("none, in %1").arg(FromCore(unit)));
  thresholdEdit_.setToolTip(
      tr("A value in %1: its line is drawn, and the events at or above it counted")
          .arg(FromCore(unit)));
  thresholdEdit_.setClearButtonEnabled(true);
  thresholdEdit_.setMaximumWidth(thresholdEdit_.fontMetrics().averageCharWidth() *
                                 (kThresholdEditCharacters + 6));
  thresholdLabel->setBuddy(&thresholdEdit_);
  tools_.addWidget(&thresholdEdit_);
  tools_.addSeparator();
  tools_.addAction(&SaveChart1);
  addToolBar(Qt::TopToolBarArea, &tools_);
  connect(&thresholdEdit_, &QLineEdit::editingFinished, this, &RecordWindow::ThresholdEdited);
  // The clear button removes the line at once.
  connect(&thresholdEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.isEmpty() && threshold_) ThresholdEdited();
  });
}

QString RecordWindow::PictureTitle() const {
  const QString record = QStringLiteral("%1 %2")
                             .arg(record_.listNumber, 5, 10, QLatin1Char('0'))
                             .arg(FromCore(whole_->modeName));
  QString title = QStringLiteral("%1 — %2").arg(QFileInfo(recording_).fileName(), record);
  const QString settings = SettingsOf(whole_->summary);
  if (!settings.isEmpty()) title += QStringLiteral(" — ") + settings;
  if (threshold_) {
    title +=
        QLatin1Char(' ') +
        tr("Threshold %1").arg(chart::NumberText(*threshold_, chart::LabelUnitOf(whole_->unit)));
  }
  return title;
}

void RecordWindow::SetThresholdText(const QString& text) {
  thresholdEdit_.setText(text);
  ThresholdEdited();
}

void RecordWindow::ThresholdEdited() {
  // As the user's locale writes numbers, with an SI prefix and the unit or
  // none: "0.5 kV", "0,5 kV" in German, "1,000" a thousand in en-US.
  const QString text = thresholdEdit_.text().trimmed();
  QString why;
  const std::optional<double> value =
      text.isEmpty() ? std::nullopt : chart::ReadRecordValue(text, whole_->unit, &why);
  if (!text.isEmpty() && !value) {
    thresholdCount_.setText(why);
    thresholdCount_.show();
    return;
  }
  if (value == threshold_) {
    ShowThreshold();
    return;
  }
  // The Statistics tab counts it first.
  const StatisticsOptions options = WithWindowThreshold(statisticsOptions_, whole_->unit, value);
  statisticsView_->SetOptions(options);
  StatisticsOptionsChanged(options);
}

void RecordWindow::ShowThreshold() {
  const std::optional<double> value = WindowThreshold(statisticsOptions_, whole_->unit);
  const bool changed = value != threshold_;
  threshold_ = value;
  const QSignalBlocker quiet(thresholdEdit_);
  thresholdEdit_.setText(value ? chart::TypedValueText(*value, whole_->unit) : QString());
  Chart()->SetThreshold(threshold_);
  UpdateStatistics();
  if (changed && aboveOnly_.isChecked()) RequestRows();
}

void RecordWindow::ShownRangeChanged() {
  UpdateStatistics();
  ReadDetail();
  CountShown();
  if (shownOnly_.isChecked()) RequestRows();
}

void RecordWindow::CountRecord() {
  recordStats_.reset();
  statisticsView_->SetRecord(nullptr);
  worker_->Post<RecordStatistics>(
      RecordWorker::Kind::Statistics,
      [record = record_, options = statisticsOptions_](InputFile& file, Progress& progress) {
        return StatisticsOf(file, record, options, progress);
      },
      [this](RecordStatistics counted) {
        if (counted.result.status == ExportStatus::Stopped) return;
        recordStats_ = std::move(counted);
        statisticsView_->SetRecord(&*recordStats_);
      });
}

void RecordWindow::CountShown() {
  const chart::PreviewChart* chart = Chart();
  if (!chart->timeView().zoomed()) {
    // The whole record: its own statistics are the shown range's.
    shownStats_.reset();
    shownCounting_ = false;
    statisticsView_->SetShown(nullptr, false);
    return;
  }
  const chart::Range shown = chart->timeView().shown();
  if (shownStats_ && shownCounted_ == shown) return;
  if (shownCounting_ && shownCounted_ == shown) return;
  shownCounting_ = true;
  shownCounted_ = shown;
  statisticsView_->SetShown(nullptr, true);
  worker_->Post<RecordStatistics>(
      RecordWorker::Kind::ShownStatistics,
      [whole = whole_, record = record_, shown, options = statisticsOptions_](InputFile& file,
                                                                              Progress& progress) {
        const EntryRange range =
            EntriesBetween(file, record, *whole, shown.low, shown.high, progress);
        return StatisticsOfStretch(file, record, *whole, range, options, progress);
      },
      [this, shown](RecordStatistics counted) {
        if (counted.result.status == ExportStatus::Stopped) return;
        // For the range shown still.
        const chart::PreviewChart* now = Chart();
        if (!now->timeView().zoomed() || now->timeView().shown() != shown) return;
        shownCounting_ = false;
        shownStats_ = std::move(counted);
        statisticsView_->SetShown(&*shownStats_, false);
      });
}

void RecordWindow::StatisticsOptionsChanged(const StatisticsOptions& options) {
  statisticsOptions_ = options;
  ShowThreshold();
  // For the next record window and File > Report... too.
  RememberedPlaces().SetStatistics(options);
  CountRecord();
  shownStats_.reset();
  shownCounting_ = false;
  CountShown();
}

void RecordWindow::ReadDetail() {
  chart::PreviewChart* chart = Chart();
  // Every event is a point already, or the whole record is shown.
  if (whole_->columns.empty()) return;
  const chart::Range shown = chart->timeView().shown();
  if (!chart->timeView().zoomed()) {
    detailPending_ = false;
    if (chart->detail() != nullptr) chart->SetDetail(std::nullopt);
    return;
  }
  if (chart->detail() != nullptr && chart->detailRange() == shown) return;
  if (detailPending_ && detailWanted_ == shown) return;
  detailPending_ = true;
  detailWanted_ = shown;
  // As finely as the plot has pixels.
  const auto columns = static_cast<std::size_t>(
      std::max(1.0, chart->plotArea().width() * view_->devicePixelRatioF()));
  worker_->Post<RecordSeries>(
      RecordWorker::Kind::Detail,
      [whole = whole_, record = record_, shown, columns](InputFile& file, Progress& progress) {
        const EntryRange range =
            EntriesBetween(file, record, *whole, shown.low, shown.high, progress);
        return ReadRecordRange(file, record, *whole, range, columns, progress);
      },
      [this, shown](RecordSeries detail) {
        detailPending_ = false;
        if (detail.result.status == ExportStatus::Stopped) return;
        Chart()->SetDetail(std::move(detail), shown);
        UpdateStatistics();
        if (shownOnly_.isChecked()) RequestRows();
      });
}

std::optional<EntryRange> RecordWindow::ShownEntries() const {
  const chart::PreviewChart* chart = Chart();
  if (!chart->timeView().zoomed()) return EntryRange{0, whole_->entries()};
  const chart::Range shown = chart->timeView().shown();
  if (whole_->columns.empty()) {
    // Every entry is a point: found without a read.
    MemoryInput none(std::vector<std::uint8_t>{});
    NoProgress quiet;
    return EntriesBetween(none, record_, *whole_, shown.low, shown.high, quiet);
  }
  if (chart->detail() != nullptr && chart->detailRange() == shown) return chart->detail()->read;
  return std::nullopt;  // once the range is read
}

void RecordWindow::RequestRows() {
  RowsAsked asked;
  asked.order = order_;
  RowFilter& filter = asked.filter;
  if (aboveOnly_.isChecked() && threshold_) filter.atOrAbove = threshold_;
  if (shownOnly_.isChecked()) {
    filter.range = ShownEntries();
    if (!filter.range) return;  // asked again once the range is read
  }
  // What cannot be read is said in the bar, and the rows stay as they are.
  const std::optional<EventsFilterBar::Typed> typed = filterBar_->Read();
  if (!typed) {
    // What cannot be read is said in the filters, folded or not.
    filtersShown_.setChecked(true);
    return;
  }
  filter.column = typed->column;
  filter.least = typed->least;
  filter.most = typed->most;
  filter.states = typed->states;
  asked.times = typed->times;
  if (rowsAsked_ == asked) return;
  rowsAsked_ = asked;
  if (!asked.times && order_.key == RowOrder::Key::Event && !filter.ReadsValues()) {
    // Known without a read.
    MemoryInput none(std::vector<std::uint8_t>{});
    NoProgress quiet;
    sorting_ = false;
    model_->SetRows(EventRows::Make(none, record_, *whole_, order_, filter, quiet));
    UpdateTableNote();
    return;
  }
  sorting_ = true;
  UpdateTableNote();
  worker_->Post<EventRows>(
      RecordWorker::Kind::Rows,
      [whole = whole_, record = record_, asked](InputFile& file, Progress& progress) {
        RowFilter kept = asked.filter;
        if (asked.times) {
          // The times' events are a stretch: times never go back.
          const EntryRange between =
              EntriesBetween(file, record, *whole, asked.times->low, asked.times->high, progress);
          const EntryRange range = kept.range.value_or(EntryRange{0, whole->entries()});
          const std::uint32_t first = std::max(range.first, between.first);
          kept.range = EntryRange{first, std::max(first, std::min(range.end, between.end))};
        }
        return EventRows::Make(file, record, *whole, asked.order, kept, progress);
      },
      [this](EventRows rows) {
        sorting_ = false;
        model_->SetRows(std::move(rows));
        UpdateTableNote();
        UpdateMarks();
      });
}

void RecordWindow::CountSelection() {
  const QItemSelection selection = table_.SelectedRows();
  const std::uint64_t asked = ++selectionAsked_;
  if (selection.isEmpty() || sorting_) {
    selectionStatistics_.clear();
    selectionStatistics_.hide();
    return;
  }
  std::vector<RowSpan> spans = model_->SpansOf(selection);
  // Every row: what the filters keep.
  if (spans.size() == 1 && spans[0].first == 0 && spans[0].end >= model_->rows().size()) {
    spans.clear();
  }
  selectionStatistics_.setText(tr("Selected: counting…"));
  selectionStatistics_.show();
  auto rows = std::make_shared<const EventRows>(model_->rows());
  worker_->Post<std::optional<ChosenTally>>(
      RecordWorker::Kind::Selection,
      [rows, record = record_, spans](InputFile& file,
                                      Progress& progress) -> std::optional<ChosenTally> {
        const std::optional<EntryChoice> choice = ChoiceOfRows(rows, file, record, spans, progress);
        if (!choice) return std::nullopt;
        ChosenTally tally = TallyChosen(file, record, *choice, progress);
        if (tally.result.status == ExportStatus::Stopped) return std::nullopt;
        return tally;
      },
      [this, asked](std::optional<ChosenTally> tally) {
        if (asked != selectionAsked_ || !tally) return;
        selectionStatistics_.setText(SelectionText(*tally, whole_->unit));
      });
}

void RecordWindow::Find(bool forward) {
  const std::optional<EventsFindBar::Sought> sought = findBar_->Read();
  if (!sought) return;
  // From the current row's event, where the table knows it.
  std::optional<std::uint32_t> from;
  if (const QModelIndex current = table_.currentIndex(); current.isValid()) {
    from =
        model_->KnownEntryOfRow(static_cast<std::uint64_t>(table_.WindowFirst() + current.row()));
  }
  findBar_->Say(tr("Finding…"));
  auto rows = std::make_shared<const EventRows>(model_->rows());
  worker_->Post<std::optional<FoundRow>>(
      RecordWorker::Kind::Find,
      [rows, whole = whole_, record = record_, sought = *sought, from, forward, locale = QLocale()](
          InputFile& file, Progress& progress) -> std::optional<FoundRow> {
        RowMatch match;
        switch (sought.what) {
          case EventsFindBar::Sought::What::Event:
            match.within = {sought.event - 1, sought.event};
            break;
          case EventsFindBar::Sought::What::Time:
            match.within =
                EntriesBetween(file, record, *whole, sought.times.low, sought.times.high, progress);
            break;
          case EventsFindBar::Sought::What::Value:
            match.within = {0, whole->entries()};
            match.takes = ValueMatch(file, record, sought.value, locale);
            if (!match.takes) return std::nullopt;
            break;
        }
        return FindRow(*rows, file, record, match, from, forward, progress);
      },
      [this, rows](std::optional<FoundRow> found) {
        if (!(rows->order() == model_->rows().order() &&
              rows->filter() == model_->rows().filter())) {
          return;
        }
        if (!found) {
          findBar_->Say(tr("No event the table shows matches"));
          return;
        }
        SelectRow(found->row);
        const QString where =
            tr("Row %1: event %2")
                .arg(GroupedCount(found->row + 1), GroupedCount(found->entry + 1));
        findBar_->Say(found->wrapped ? where + tr(", from the other end") : where);
      });
}

void RecordWindow::SaveEvents(bool selected) {
  if (sorting_) {
    SetTableNote(tr("The events are still being sorted and filtered"));
    return;
  }
  std::vector<RowSpan> spans;
  if (selected) {
    const QItemSelection selection = table_.SelectedRows();
    if (selection.isEmpty()) {
      SetTableNote(tr("No row is selected"));
      return;
    }
    spans = model_->SpansOf(selection);
    if (spans.size() == 1 && spans[0].first == 0 && spans[0].end >= model_->rows().size()) {
      spans.clear();
    }
  }
  if (model_->rows().size() == 0) {
    SetTableNote(tr("No event to save"));
    return;
  }
  eventsSave_->Save(std::make_shared<const EventRows>(model_->rows()), std::move(spans));
}

void RecordWindow::closeEvent(QCloseEvent* event) {
  if (eventsSave_->busy()) {
    // Asked once; gone at once, and closed once the save has stopped.
    if (!closingAfterSave_ && !eventsSave_->StopForClose()) {
      event->ignore();
      return;
    }
    closingAfterSave_ = true;
    hide();
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void RecordWindow::UpdateTableNote() {
  if (sorting_) {
    SetTableNote(tr("Sorting and filtering the events…"));
    return;
  }
  const std::uint64_t rows = model_->rows().size();
  QString note = rows == 1 ? tr("1 event") : tr("%1 events").arg(GroupedCount(rows));
  std::uint64_t selected = 0;
  for (const QItemSelectionRange& range : table_.SelectedRows()) {
    selected += static_cast<std::uint64_t>(range.height());
  }
  if (selected > 0) note += tr(", %1 selected").arg(GroupedCount(selected));
  if (selected > kMostMarked) {
    note += tr(" (the first %1 marked on the chart)").arg(GroupedCount(kMostMarked));
  }
  SetTableNote(note);
}

void RecordWindow::UpdateMarks() {
  std::vector<chart::ChartPoint> marks;
  const std::size_t column = model_->MarkedColumn();
  for (const QItemSelectionRange& range : table_.SelectedRows()) {
    for (int row = range.top(); row <= range.bottom() && marks.size() < kMostMarked; ++row) {
      const std::optional<EventRow> event = model_->EventOfRow(static_cast<std::uint64_t>(row));
      if (!event || !event->time.valid || column >= whole_->count) continue;
      marks.push_back({SeriesPoint{static_cast<double>(event->time.seconds), event->index + 1,
                                   event->values[column], true},
                       column});
    }
  }
  std::sort(marks.begin(), marks.end(),
            [](const auto& a, const auto& b) { return a.event.eventNumber < b.event.eventNumber; });
  Chart()->SetMarked(std::move(marks));
  UpdateTableNote();
}

void RecordWindow::PointClicked(const chart::ChartHit& hit) {
  const std::optional<chart::ChartPoint> point = Chart()->EventOf(hit);
  if (!point) return;
  SelectEntry(point->event.eventNumber - 1);
}

void RecordWindow::SelectEntry(std::uint32_t entry, const QString& note) {
  auto rows = std::make_shared<const EventRows>(model_->rows());
  worker_->Post<std::optional<std::uint64_t>>(
      RecordWorker::Kind::Locate,
      [rows, record = record_, entry](InputFile& file, Progress& progress) {
        return rows->RowOf(file, record, entry, progress);
      },
      [this, rows, entry, note](std::optional<std::uint64_t> row) {
        if (!(rows->order() == model_->rows().order() &&
              rows->filter() == model_->rows().filter())) {
          return;
        }
        if (!row) {
          SetTableNote(
              tr("Event %1 is not among the events the table shows").arg(GroupedCount(entry + 1)));
          return;
        }
        SelectRow(*row);
        if (!note.isEmpty()) SetTableNote(note);
      });
}

void RecordWindow::SelectRow(std::uint64_t row) {
  table_.SelectModelRow(static_cast<int>(row));
}

void RecordWindow::UpdateStatistics() {
  const chart::PreviewChart* chart = Chart();
  const chart::Range shown = chart->timeView().shown();
  // The range read again for what is shown, where there is one: exact.
  const bool exact = chart->detail() != nullptr && chart->detailRange() == shown;
  const RecordSeries& record = exact ? *chart->detail() : chart->record();
  const chart::RangeStatistics s = chart::StatisticsOf(record, shown);
  const QString unit = FromCore(record.unit);
  if (s.events == 0) {
    statistics_.setText(record.count == 0 ? QString() : tr("No event in the shown time range"));
  } else {
    QString text = tr("Shown: events %1 to %2 (%3 to %4)")
                       .arg(GroupedCount(s.firstEvent), GroupedCount(s.lastEvent),
                            chart::EventTimeText(s.firstSeconds, record.date),
                            chart::EventTimeText(s.lastSeconds, record.date));
    if (!exact && s.wholeColumns && chart->timeView().zoomed()) {
      text += tr(", the whole pixel columns the range touches");
    }
    for (std::size_t c = 0; c < record.count; ++c) {
      text +=
          (c == 0 ? QStringLiteral(". ") : QStringLiteral("; ")) +
          SeriesLine(chart::PreviewChart::ColumnName(c, record.count), s.series[c], record.unit);
    }
    statistics_.setText(text);
  }
  thresholdCount_.setVisible(threshold_.has_value());
  if (!threshold_) {
    thresholdCount_.clear();
    return;
  }
  QStringList counts;
  for (std::size_t c = 0; c < record.count; ++c) {
    const chart::EventCount n = chart::EventsAtOrAbove(record, c, *threshold_, shown);
    counts.append(
        record.count > 1
            ? tr("%1 %2").arg(chart::PreviewChart::ColumnName(c, record.count), CountText(n))
            : CountText(n));
  }
  thresholdCount_.setText(
      tr("At or above the threshold %1: %2")
          .arg(chart::TypedValueText(*threshold_, record.unit), counts.join(QStringLiteral(", "))));
}

void RecordWindow::SaveChart() {
  const std::optional<ChartPicture> chosen = dialogs_.AskChartPicture(this, picture_);
  if (!chosen) return;
  const QString title = PictureTitle();
  const std::error_code error =
      WriteChartPicture(files_, *Chart(), *chosen, title,
                        tr("The chart of record %1 of %2").arg(record_.listNumber).arg(recording_));
  if (error) {
    dialogs_.ShowMessage(this, FailureText(messages::kErrorFileWrite, chosen->path, error),
                         MessageIcon::Error);
    return;
  }
  picture_ = *chosen;  // the next picture starts beside it, the same
}

void RecordWindow::Copy() {
  // From the table, its rows; elsewhere, the chart.
  const QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && (focus == &table_ || table_.isAncestorOf(focus))) {
    CopyRows(EventsModel::Digits::AsShown);
  } else {
    CopyChart();
  }
}

void RecordWindow::CopyChart() {
  QApplication::clipboard()->setImage(view_->Picture());
}

void RecordWindow::CopyRows(EventsModel::Digits digits) {
  const QItemSelection selection = table_.SelectedRows();
  if (selection.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QString text = model_->CopyText(selection, kMostCopied, digits);
  QApplication::restoreOverrideCursor();
  auto* mime = new QMimeData;
  mime->setText(text);
  QApplication::clipboard()->setMimeData(mime);  // the clipboard owns it
  // What went: a sheet's rows at most.
  const auto copied = static_cast<std::uint64_t>(text.count(QLatin1Char('\n')) - 1);
  std::uint64_t selected = 0;
  for (const QItemSelectionRange& range : selection) {
    selected += static_cast<std::uint64_t>(range.height());
  }
  SetTableNote(copied < selected ? tr("Copied the first %1 of %2 events selected")
                                       .arg(GroupedCount(copied), GroupedCount(selected))
               : copied == 1 ? tr("Copied 1 event")
                             : tr("Copied %1 events").arg(GroupedCount(copied)));
}

}  // namespace korvan::app
