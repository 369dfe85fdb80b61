// The events table of a record window: a model over the record itself, its
// rows the entries EventRows chooses and orders, each read when shown (a few
// strides kept), so that a record of 20 million events is a table of 20
// million rows without a copy of them. Columns: the event, its date and time,
// each value in the record's unit and its state. Where a row's entry takes a
// read of the record to find (a value's order), the row shows "…" until the
// entries of its run of rows come from the window's worker.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QAbstractTableModel>
#include <QItemSelection>
#include <QString>

#include "chart/si_prefix.hpp"
#include "chart/time_axis.hpp"
#include "export/views/event_rows.hpp"
#include "export/views/record_entries.hpp"
#include "export/views/record_series.hpp"
#include "export/views/row_find.hpp"
#include "files/file_io.hpp"

namespace korvan::app {

class EventsModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Rows looked up by the worker come in runs of this many.
  static constexpr std::uint64_t kRun = 1024;

  // `file`: the recording, for this thread's reads alone; `whole`: the
  // record's series as the window read it.
  EventsModel(std::unique_ptr<InputFile> file, ListedRecord record,
              std::shared_ptr<const RecordSeries> whole, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Asks for the rows in the order of the column (SortRequested): the table's
  // header calls it. After AddSortKey(true) the column is a key more (a
  // Shift+click): rows of equal values go by it; a key that orders nothing
  // more (of the same value column, or after the events' order) is not kept.
  void sort(int column, Qt::SortOrder order) override;
  void AddSortKey(bool add) { addKey_ = add; }
  // The keys sorted by, by column, the first first.
  struct SortKey {
    int column = 0;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortKey&) const = default;
  };
  const std::vector<SortKey>& SortKeys() const { return keys_; }

  // The order a column sorts by.
  static RowOrder OrderOf(int column, Qt::SortOrder order);
  // The column a value column's order shows, for the chart's marks: the value
  // column sorted by, else the first.
  std::size_t MarkedColumn() const;

  // The rows shown from now on.
  void SetRows(EventRows rows);
  const EventRows& rows() const { return rows_; }
  // The entries of the rows from `first`, as the worker found them.
  void AddEntries(std::uint64_t first, std::vector<std::uint32_t> entries);

  // A row's entry, where it is known (for a value's order: once its run has come).
  std::optional<std::uint32_t> EntryOfRow(std::uint64_t row) const;
  // The same without a read of the record: nothing where it would take one.
  std::optional<std::uint32_t> KnownEntryOfRow(std::uint64_t row) const;
  // The rows of a selection as spans in the table's order, apart, each with
  // the entries of its ends where known without a read.
  std::vector<RowSpan> SpansOf(const QItemSelection& selection) const;
  std::optional<EventRow> EventOfRow(std::uint64_t row) const;
  std::optional<EventRow> Event(std::uint32_t entry) const { return entries_.At(entry); }

  // How a copy writes the values: as the table shows them ("64.4 aW/m²"), or
  // as numbers in the column's unit with every digit of their doubles, which
  // a spreadsheet takes in as numbers.
  enum class Digits { AsShown, Full };
  // The rows of a selection as tab-separated text with a title row, the
  // dates and times as yyyy-mm-dd hh:mm:ss (a spreadsheet's typed cells),
  // the values in the user's locale. At most `most` rows; reads the record
  // where their entries are not known yet.
  QString CopyText(const QItemSelection& selection, std::uint64_t most,
                   Digits digits = Digits::AsShown) const;

  // The column titles: "Event", "Time", "Peak (W)", "Peak state", ….
  QStringList Titles() const;

 signals:
  // The header asked for another order.
  void SortRequested(RowOrder order);
  // Rows whose entries the worker is to find: a run of kRun from `first`.
  void EntriesWanted(std::uint64_t first, std::uint64_t count);

 private:
  // A cell's text; `every`: a value as a number with every digit of its double.
  QString Text(const EventRow& row, int column, bool every) const;
  QString TimeText(const EventRow& row, bool forCopy) const;
  const std::vector<std::uint32_t>* Run(std::uint64_t run) const;

  mutable std::unique_ptr<InputFile> file_;
  ListedRecord record_;
  std::shared_ptr<const RecordSeries> whole_;
  mutable RecordEntries entries_;
  EventRows rows_;
  QString unit_;
  chart::LabelUnit labelUnit_;
  Notation notation_ = Notation::Fixed;  // of the record's CSV, whose digits the table shows
  // Runs of rows whose entries are known, by their number, and those asked for.
  mutable std::map<std::uint64_t, std::vector<std::uint32_t>> runs_;
  mutable std::set<std::uint64_t> asked_;
  std::vector<SortKey> keys_{SortKey{}};
  bool addKey_ = false;
};

}  // namespace korvan::app
