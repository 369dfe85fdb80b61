#include "app/events_model.hpp"

#include <algorithm>
#include <utility>

#include <QLocale>

#include "app/message_text.hpp"
#include "chart/number_text.hpp"
#include "chart/preview_chart.hpp"

namespace korvan::app {

namespace {

constexpr int kFixedColumns = 2;  // the event and its time
// Runs of rows kept once found.
constexpr std::size_t kRunsKept = 64;

std::unique_ptr<InputFile> OrEmpty(std::unique_ptr<InputFile> file) {
  if (file != nullptr) return file;
  return std::make_unique<MemoryInput>(std::vector<std::uint8_t>{});
}

QString StateText(ColumnValue::State state) {
  switch (state) {
    case ColumnValue::State::Number:
      return {};
    case ColumnValue::State::Overflow:
      return QStringLiteral("overflow");
    case ColumnValue::State::Infinite:
      return QStringLiteral("infinite");
    case ColumnValue::State::None:
      return QStringLiteral("none");
  }
  return {};
}

// A value's number with every digit the double needs, as the user's locale
// writes it, no group separators: a spreadsheet reads it back exactly.
QString EveryDigit(double v) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(v, 'g', QLocale::FloatingPointShortest);
}

QString DateTime(std::int64_t seconds, const chart::RecordDay& date, bool alone) {
  const std::int64_t day = seconds / kSecondsPerDay;
  const std::int64_t t = seconds % kSecondsPerDay;
  const QString clock = QStringLiteral("%1:%2:%3")
                            .arg(t / 3600, 2, 10, QLatin1Char('0'))
                            .arg(t / 60 % 60, 2, 10, QLatin1Char('0'))
                            .arg(t % 60, 2, 10, QLatin1Char('0'));
  if (date) return chart::DayText(day, date) + QLatin1Char(' ') + clock;
  // Without a calendar date: the time of day, with its day after the first
  // where shown (a copy has the time of day alone, as the workbook has it).
  if (alone || day == 0) return clock;
  return clock + QStringLiteral(" +%1d").arg(day);
}

}  // namespace

EventsModel::EventsModel(std::unique_ptr<InputFile> file, ListedRecord record,
                         std::shared_ptr<const RecordSeries> whole, QObject* parent)
    : QAbstractTableModel(parent),
      file_(OrEmpty(std::move(file))),
      record_(record),
      whole_(std::move(whole)),
      entries_(*file_, record_, *whole_),
      unit_(FromCore(whole_->unit)),
      labelUnit_(chart::LabelUnitOf(whole_->unit)) {
  // The notation the record's CSV prints its values in: the table shows as many digits.
  WalkedRecord walked;
  ExportResult started;
  if (StartWalk(*file_, record_, walked, started) && walked.columns) {
    notation_ = walked.columns->notation;
  }
  NoProgress none;
  rows_ = EventRows::Make(*file_, record_, *whole_, {}, {}, none);  // event order: no read
}

int EventsModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(std::min<std::uint64_t>(rows_.size(), INT32_MAX));
}

int EventsModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return kFixedColumns + 2 * static_cast<int>(whole_->count);
}

QStringList EventsModel::Titles() const {
  QStringList titles{tr("Event"), tr("Time")};
  for (std::size_t c = 0; c < whole_->count; ++c) {
    const QString name = chart::PreviewChart::ColumnName(c, whole_->count);
    titles.append(unit_.isEmpty() ? name : tr("%1 (%2)").arg(name, unit_));
    titles.append(tr("%1 state").arg(name));
  }
  return titles;
}

QVariant EventsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) {
    // Sorted by more than one key: each key's place and way ("Peak (V) ▼1").
    QString title = Titles().value(section);
    if (keys_.size() > 1) {
      for (std::size_t k = 0; k < keys_.size(); ++k) {
        if (keys_[k].column != section) continue;
        title += QStringLiteral(" %1%2")
                     .arg(keys_[k].order == Qt::DescendingOrder ? QStringLiteral("\u25BC")
                                                                : QStringLiteral("\u25B2"))
                     .arg(k + 1);
      }
    }
    return title;
  }
  // The values sort largest first at the first click; the events in their order.
  if (role == Qt::InitialSortOrderRole) {
    return section >= kFixedColumns ? Qt::DescendingOrder : Qt::AscendingOrder;
  }
  return {};
}

RowOrder EventsModel::OrderOf(int column, Qt::SortOrder order) {
  RowOrder o;
  o.descending = order == Qt::DescendingOrder;
  if (column < kFixedColumns) return o;  // times never go back: the events' order
  o.column = static_cast<std::size_t>((column - kFixedColumns) / 2);
  o.key = (column - kFixedColumns) % 2 == 0 ? RowOrder::Key::Value : RowOrder::Key::State;
  return o;
}

std::size_t EventsModel::MarkedColumn() const {
  return rows_.order().key == RowOrder::Key::Event ? 0 : rows_.order().column;
}

void EventsModel::sort(int column, Qt::SortOrder order) {
  const bool add = std::exchange(addKey_, false);
  const auto valueColumn = [](int c) { return c < kFixedColumns ? -1 : (c - kFixedColumns) / 2; };
  std::vector<SortKey> keys = keys_;
  if (!add) keys.clear();
  const auto same = std::find_if(keys.begin(), keys.end(),
                                 [column](const SortKey& k) { return k.column == column; });
  if (same != keys.end()) {
    same->order = order;
  } else {
    keys.push_back({column, order});
  }
  // The keys that order anything: the first, and after a value's one of the
  // other value column (rows of equal events are none).
  keys_ = {keys.front()};
  if (valueColumn(keys.front().column) >= 0) {
    for (std::size_t k = 1; k < keys.size(); ++k) {
      const int other = valueColumn(keys[k].column);
      if (other >= 0 && other != valueColumn(keys.front().column)) {
        keys_.push_back(keys[k]);
        break;
      }
    }
  }
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  RowOrder rowOrder = OrderOf(keys_.front().column, keys_.front().order);
  if (keys_.size() > 1) {
    const RowOrder then = OrderOf(keys_[1].column, keys_[1].order);
    rowOrder.then = RowOrder::Then{then.key, then.column, then.descending};
  }
  emit SortRequested(rowOrder);
}

void EventsModel::SetRows(EventRows rows) {
  beginResetModel();
  rows_ = std::move(rows);
  runs_.clear();
  asked_.clear();
  endResetModel();
}

void EventsModel::AddEntries(std::uint64_t first, std::vector<std::uint32_t> entries) {
  const std::uint64_t run = first / kRun;
  asked_.erase(run);
  if (entries.empty()) return;
  runs_[run] = std::move(entries);
  while (runs_.size() > kRunsKept) {
    // The run farthest from this one goes first.
    const auto distance = [run](std::uint64_t other) {
      return other > run ? other - run : run - other;
    };
    auto far = runs_.begin();
    for (auto it = runs_.begin(); it != runs_.end(); ++it) {
      if (distance(it->first) > distance(far->first)) far = it;
    }
    runs_.erase(far);
  }
  const auto last = static_cast<int>(std::min<std::uint64_t>(first + kRun, rows_.size())) - 1;
  emit dataChanged(index(static_cast<int>(first), 0), index(last, columnCount() - 1));
}

const std::vector<std::uint32_t>* EventsModel::Run(std::uint64_t run) const {
  if (const auto known = runs_.find(run); known != runs_.end()) return &known->second;
  if (rows_.quick()) {
    // A stride or two read here.
    NoProgress none;
    runs_[run] = rows_.Entries(*file_, record_, run * kRun, kRun, none);
    return &runs_[run];
  }
  if (asked_.insert(run).second) {
    auto* self = const_cast<EventsModel*>(this);
    emit self->EntriesWanted(run * kRun, kRun);
  }
  return nullptr;
}

std::optional<std::uint32_t> EventsModel::EntryOfRow(std::uint64_t row) const {
  if (row >= rows_.size()) return std::nullopt;
  if (rows_.direct()) return rows_.EntryAt(row);
  const std::vector<std::uint32_t>* run = Run(row / kRun);
  if (run == nullptr || row % kRun >= run->size()) return std::nullopt;
  return (*run)[row % kRun];
}

std::optional<std::uint32_t> EventsModel::KnownEntryOfRow(std::uint64_t row) const {
  if (row >= rows_.size()) return std::nullopt;
  if (rows_.direct()) return rows_.EntryAt(row);
  const auto known = runs_.find(row / kRun);
  if (known == runs_.end() || row % kRun >= known->second.size()) return std::nullopt;
  return known->second[row % kRun];
}

std::vector<RowSpan> EventsModel::SpansOf(const QItemSelection& selection) const {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  for (const QItemSelectionRange& r : selection) {
    ranges.emplace_back(static_cast<std::uint64_t>(r.top()),
                        static_cast<std::uint64_t>(r.bottom()) + 1);
  }
  std::sort(ranges.begin(), ranges.end());
  std::vector<RowSpan> spans;
  for (const auto& [first, end] : ranges) {
    if (!spans.empty() && first <= spans.back().end) {
      spans.back().end = std::max(spans.back().end, end);
    } else {
      spans.push_back({first, end, std::nullopt, std::nullopt});
    }
  }
  for (RowSpan& span : spans) {
    span.firstEntry = KnownEntryOfRow(span.first);
    span.lastEntry = KnownEntryOfRow(span.end - 1);
  }
  return spans;
}

std::optional<EventRow> EventsModel::EventOfRow(std::uint64_t row) const {
  const std::optional<std::uint32_t> entry = EntryOfRow(row);
  if (!entry) return std::nullopt;
  return entries_.At(*entry);
}

QString EventsModel::TimeText(const EventRow& row, bool forCopy) const {
  if (!row.time.valid) return FromCore(StampText(row.bytes));
  return DateTime(row.time.seconds, whole_->date, forCopy);
}

QString EventsModel::Text(const EventRow& row, int column, bool every) const {
  if (column == 0) return QString::number(row.index + 1);
  if (column == 1) return TimeText(row, false);
  const auto c = static_cast<std::size_t>((column - kFixedColumns) / 2);
  const ColumnValue& v = row.values[c];
  if ((column - kFixedColumns) % 2 == 1) return StateText(v.state);
  switch (v.state) {
    case ColumnValue::State::Number:
    case ColumnValue::State::Overflow:  // the limit, as the workbook holds it
      // As the chart labels it, with the digits of the record's CSV.
      return every ? EveryDigit(v.value) : chart::RecordNumberText(v.value, labelUnit_, notation_);
    case ColumnValue::State::Infinite:
      return QStringLiteral("inf");
    case ColumnValue::State::None:
      return {};
  }
  return {};
}

QVariant EventsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole) {
    const bool number = index.column() == 0 || (index.column() >= kFixedColumns &&
                                                (index.column() - kFixedColumns) % 2 == 0);
    return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const auto row = static_cast<std::uint64_t>(index.row());
  const std::optional<std::uint32_t> entry = EntryOfRow(row);
  if (!entry) return QStringLiteral("…");
  const std::optional<EventRow> event = entries_.At(*entry);
  if (!event) return role == Qt::ToolTipRole ? tr("This event could not be read") : QString();
  return Text(*event, index.column(), role == Qt::ToolTipRole);
}

QString EventsModel::CopyText(const QItemSelection& selection, std::uint64_t most,
                              Digits digits) const {
  QStringList lines{Titles().join(QLatin1Char('\t'))};
  // The selected rows in the table's order, each once.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  for (const QItemSelectionRange& r : selection) {
    spans.emplace_back(static_cast<std::uint64_t>(r.top()),
                       static_cast<std::uint64_t>(r.bottom()) + 1);
  }
  std::sort(spans.begin(), spans.end());
  std::uint64_t done = 0;
  std::uint64_t next = 0;
  for (auto [first, end] : spans) {
    first = std::max(first, next);
    end = std::min(end, first + (most - done));
    if (first >= end) continue;
    next = end;
    std::vector<std::uint32_t> entries;
    if (rows_.direct()) {
      for (std::uint64_t row = first; row < end; ++row) entries.push_back(*rows_.EntryAt(row));
    } else {
      NoProgress none;
      entries = rows_.Entries(*file_, record_, first, end - first, none);
    }
    for (const std::uint32_t entry : entries) {
      const std::optional<EventRow> event = entries_.At(entry);
      if (!event) continue;
      QStringList cells;
      for (int column = 0; column < columnCount(); ++column) {
        cells.append(column == 1 ? TimeText(*event, true)
                                 : Text(*event, column, digits == Digits::Full));
      }
      lines.append(cells.join(QLatin1Char('\t')));
    }
    done += end - first;
    if (done >= most) break;
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace korvan::app
