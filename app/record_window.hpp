// The window where an engineer works with one record ("demo.esd — 00004
// EMI_EIRP"): its chart, read again from the record for the shown time range
// at every zoom and pan; the table of its events beside it, sortable by any
// column and filtered by the threshold and the shown range, its selected rows
// marked on the chart (and a point clicked selecting its row), copied as text
// a spreadsheet reads; beside them the statistics of the shown range at a
// glance, and those of the record and of the shown range counted in full at
// the thresholds and shifts set there (remembered for the next window and
// File > Report...); the chart saved as a picture for a report (PNG, SVG, PDF).
// Under the chart the whole record in a strip to pan by (and for a dense
// record its events per minute or hour); two cursors on events with what
// lies between them; go to an event, a time, the next event at or above the
// threshold; the views shown, back and forward; other records laid over the
// chart to compare.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "app/cursor_panel.hpp"
#include "app/dialogs.hpp"
#include "app/events_filter_bar.hpp"
#include "app/events_find_bar.hpp"
#include "app/events_model.hpp"
#include "app/events_save.hpp"
#include "app/events_table.hpp"
#include "app/record_worker.hpp"
#include "app/statistics_view.hpp"
#include "chart/chart_view.hpp"
#include "chart/overview_strip.hpp"
#include "chart/preview_chart.hpp"
#include "export/statistics/record_statistics.hpp"
#include "export/views/event_rows.hpp"
#include "export/views/record_series.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"

namespace korvan::app {

// Where a record window's record is: the recording (read through `files`)
// and the record's place in it.
struct RecordSource {
  FileSystem& files;
  QString recording;  // the path it was opened by
  ListedRecord record;
};

class RecordWindow final : public QMainWindow {
  Q_OBJECT

 public:
  // The pixel columns a record window's chart starts with: how finely a
  // record is read for it.
  static constexpr int kWidth = 1200;
  static constexpr int kHeight = 820;
  // At most this many selected rows are marked on the chart.
  static constexpr std::uint64_t kMostMarked = 2000;
  // At most this many rows are copied: a spreadsheet's sheet holds no more.
  static constexpr std::uint64_t kMostCopied = 1'048'575;

  RecordWindow(const RecordSeries& series, const RecordSource& source, Dialogs& dialogs,
               QWidget* parent = nullptr);
  ~RecordWindow() override;

  chart::PreviewChart* Chart() const { return view_->Chart(); }
  chart::ChartView* View() const { return view_; }
  QTableView* Table() { return &table_; }
  EventsModel* Events() const { return model_; }
  // "20000000 events, each pixel column …", "Record cut short: …".
  QString Note() const { return note_.text(); }
  // The events of the shown time range, each series' lowest, highest and mean.
  QString Statistics() const { return statistics_.text(); }
  // How many events of the shown range lie at or above the threshold.
  QString ThresholdCount() const { return thresholdCount_.text(); }
  // What the table shows: "20,000,000 events", "Sorting…", ….
  QString TableNote() const { return tableNote_.text(); }
  // The statistics of the rows selected, as the shown range's are given.
  QString SelectionStatistics() const { return selectionStatistics_.text(); }
  EventsFilterBar* FilterBar() const { return filterBar_; }
  EventsFindBar* FindBar() const { return findBar_; }
  // The statistics' panel, for more of them.
  QGroupBox* StatisticsPanel() { return &statisticsBox_; }
  // The statistics of the record and of the shown range counted in full, in
  // a tab beside the events table's.
  StatisticsView* FullStatistics() const { return statisticsView_; }
  QTabWidget* Tabs() { return &tabs_; }
  // What they are, once counted.
  const RecordStatistics* RecordStatisticsCounted() const {
    return recordStats_ ? &*recordStats_ : nullptr;
  }
  const RecordStatistics* ShownStatisticsCounted() const {
    return shownStats_ ? &*shownStats_ : nullptr;
  }
  // Whether the window reads from its record in the background, or a result
  // is on its way (Settled() follows once it is not).
  bool Reading() const { return worker_->busy(); }
  // The line over a saved chart: the file, the record, its mode and settings.
  QString PictureTitle() const;

  // The threshold typed: a number, or nothing to remove the line.
  void SetThresholdText(const QString& text);
  // The window's one threshold, in the record's unit: the toolbar's, drawn on
  // the chart and filtering the table, which the Statistics tab counts first
  // (typing in either changes the other); nothing without one.
  std::optional<double> threshold() const { return threshold_; }

  // Under the chart: the whole record (a dense one's events per minute or hour).
  chart::OverviewStrip* Overview() const { return overview_; }
  // The cursors read out.
  CursorPanel* Cursors() const { return cursorPanel_; }
  // Whether a record laid over the chart is being read.
  bool Comparing() const { return comparing_ > 0; }

 signals:
  // Nothing is read in the background any more: the chart, the statistics
  // and the table show what they are to show.
  void Settled();

 private:
  void CreateActions();
  void CreateTable();
  void SaveChart();
  void Copy();
  void CopyChart();
  void CopyRows(EventsModel::Digits digits);
  void ThresholdEdited();
  // The window's threshold as the statistics' options have it, in the
  // toolbar, on the chart and in the counts.
  void ShowThreshold();
  void UpdateStatistics();
  // The full statistics of the record, and of the shown range where it is zoomed.
  void CountRecord();
  void CountShown();
  void StatisticsOptionsChanged(const StatisticsOptions& options);
  void ShownRangeChanged();
  void ReadDetail();
  // The entries of the shown time range, where known.
  std::optional<EntryRange> ShownEntries() const;
  void RequestRows();
  void UpdateTableNote();
  // The table's note, beside its tab: clipped where narrow, whole in its tip.
  void SetTableNote(const QString& text);
  void FitTableNote();
  // The tabs' width, shared by the tabs and the row beside them.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void UpdateMarks();
  void PointClicked(const chart::ChartHit& hit);
  // Selects the row of an entry where the table shows it, and then says `note`.
  void SelectEntry(std::uint32_t entry, const QString& note = {});
  void SelectRow(std::uint64_t row);
  // The statistics of the rows selected, counted on the worker.
  void CountSelection();
  void Find(bool forward);
  // The table's rows (no spans) or those selected, saved in a format.
  void SaveEvents(bool selected);

  // The tools of record_window_tools.cpp: their actions and menus.
  void CreateTools();
  void UpdateTools();
  // The threshold the chart draws and F3 goes by.
  std::optional<double> CurrentThreshold() const { return threshold_; }
  // A single row selected: its event brought into view, the zoom kept.
  void SelectionToView();
  // The chart's times moved to show `seconds`, in their middle where outside.
  void BringIntoView(double seconds);
  void GoToEvent();
  void GoToTime();
  // Shows entry `entry` and selects its row.
  void GoToEntry(std::uint32_t entry);
  void FindAtOrAbove(bool forward);
  void CursorAtSelected(std::size_t which);
  void CursorsMoved();
  void ZoomToCursors();
  void AddCompared();
  // The records of `path`, scanned, to pick one to lay over the chart.
  void PickCompared(const QString& path, const RecordList& list);
  RecordWorker& WorkerOf(const QString& path);
  void RebuildComparedMenu();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Dialogs& dialogs_;
  FileSystem& files_;
  QString recording_;
  ListedRecord record_;
  std::shared_ptr<const RecordSeries> whole_;
  ChartPicture picture_;  // what the next picture starts with
  std::optional<double> threshold_;
  RowOrder order_;
  bool sorting_ = false;
  // What the table's rows were last asked for with: the order, the filter but
  // for a time range typed, and that range.
  struct RowsAsked {
    RowOrder order;
    RowFilter filter;
    std::optional<chart::Range> times;
    bool operator==(const RowsAsked&) const = default;
  };
  std::optional<RowsAsked> rowsAsked_ = RowsAsked{};
  std::uint64_t selectionAsked_ = 0;  // the statistics of the selection counted last
  bool closingAfterSave_ = false;
  chart::Range detailWanted_{};  // the shown range a detail was asked for
  bool detailPending_ = false;
  StatisticsOptions statisticsOptions_;
  std::optional<RecordStatistics> recordStats_;
  std::optional<RecordStatistics> shownStats_;  // of shownCounted_
  chart::Range shownCounted_{};
  bool shownCounting_ = false;  // for the range shown now

  RecordWorker* worker_;  // a child of the window
  EventsModel* model_;    // a child of the window
  QSplitter split_{Qt::Vertical};
  QSplitter lower_{Qt::Horizontal};
  QTabWidget tabs_;
  QWidget chartPane_;  // the chart and the strips under it
  QVBoxLayout chartLayout_{&chartPane_};
  chart::ChartView* view_;                 // a child of chartPane_
  chart::OverviewStrip* overview_;         // a child of chartPane_
  CursorPanel* cursorPanel_;               // a child of sidePanel_
  std::optional<std::uint32_t> searchAt_;  // the entry F3 goes on from
  int comparing_ = 0;                      // compared records being read
  // The workers reading other recordings compared, by path; children of the window.
  std::map<QString, RecordWorker*> comparedWorkers_;
  QMenu* comparedMenu_ = nullptr;
  QWidget tablePanel_;
  QVBoxLayout tableLayout_{&tablePanel_};
  QWidget filterRow_;
  QCheckBox aboveOnly_;
  QCheckBox shownOnly_;
  QToolButton filtersShown_;  // unfolds the filter bar
  QWidget tableRow_;          // the table and its scroll bar over every row
  QHBoxLayout tableRowLayout_{&tableRow_};
  EventsTable table_;
  QLabel tableNote_;
  EventsFilterBar* filterBar_;      // a child of tablePanel_
  EventsFindBar* findBar_;          // a child of tablePanel_
  EventsSave* eventsSave_;          // a child of the window
  StatisticsView* statisticsView_;  // a child of tabs_
  // The shown range's statistics and the cursors, beside the tabs, scrolled
  // where the height is too little for them.
  QScrollArea sideScroll_;
  QWidget sidePanel_;
  QVBoxLayout sideLayout_{&sidePanel_};
  QGroupBox statisticsBox_;
  QVBoxLayout statisticsLayout_{&statisticsBox_};
  QLabel statistics_;
  QLabel thresholdCount_;
  QLabel selectionStatistics_;  // in statisticsBox_, and so after it
  QLabel note_;
  QToolBar tools_{this};
  QLineEdit thresholdEdit_;

  QAction SaveChart1{this};
  QAction Copy1{this};
  QAction CopyChart1{this};
  QAction CopyRows1{this};
  QAction CopyFull1{this};
  QAction LogScale1{this};
  QAction ResetZoom1{this};
  QAction Filter1{this};
  QAction Find1{this};
  QAction SaveShown1{this};
  QAction SaveSelected1{this};
  QAction Close1{this};
  QAction Back1{this};
  QAction Forward1{this};
  QAction GoToEvent1{this};
  QAction GoToTime1{this};
  QAction NextAbove1{this};
  QAction PreviousAbove1{this};
  QAction Cursor1At1{this};
  QAction Cursor2At1{this};
  QAction ZoomToCursors1{this};
  QAction ClearCursors1{this};
  QAction AddCompared1{this};
};

}  // namespace korvan::app
