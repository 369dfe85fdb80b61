#include "app/events_table.hpp"

#include <algorithm>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace korvan::app {

// The rows of a model from `first`, at most `capacity` of them, as a model of
// their own: what the view of the events table holds.
class RowWindow final : public QAbstractTableModel {
 public:
  RowWindow(QAbstractItemModel& source, int capacity, QObject* parent)
      : QAbstractTableModel(parent), source_(source), capacity_(capacity) {
    size_ = std::min(source_.rowCount(), capacity_);
    connect(&source_, &QAbstractItemModel::modelAboutToBeReset, this, &RowWindow::beginResetModel);
    connect(&source_, &QAbstractItemModel::modelReset, this, [this] {
      size_ = std::min(source_.rowCount(), capacity_);
      first_ = std::clamp(first_, 0, source_.rowCount() - size_);
      endResetModel();
    });
    connect(&source_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
              const int top = std::max(from.row(), first_);
              const int bottom = std::min(to.row(), first_ + size_ - 1);
              if (top > bottom) return;
              emit dataChanged(index(top - first_, from.column()),
                               index(bottom - first_, to.column()), roles);
            });
    connect(&source_, &QAbstractItemModel::headerDataChanged, this, &RowWindow::headerDataChanged);
    // Rows or columns come or go otherwise than by a reset: the window anew.
    for (const auto changed :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
          &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved}) {
      connect(&source_, changed, this, [this] { Renew(); });
    }
    connect(&source_, &QAbstractItemModel::layoutChanged, this, [this] { Renew(); });
  }

  int first() const { return first_; }
  int sourceRows() const { return source_.rowCount(); }
  bool windowed() const { return sourceRows() > capacity_; }
  QAbstractItemModel& source() const { return source_; }

  // The window from the model's row `first`, as far as its rows go; whether
  // it moved. A reset of the same rows: the view's sections stay, and every
  // index the view keeps (the selection, where a Shift+click extends it from)
  // is let go rather than taken for another row.
  bool MoveTo(int first) {
    first = std::clamp(first, 0, sourceRows() - size_);
    if (first == first_) return false;
    beginResetModel();
    first_ = first;
    endResetModel();
    return true;
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : size_;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : source_.columnCount();
  }
  QVariant data(const QModelIndex& at, int role) const override {
    if (!at.isValid()) return {};
    return source_.data(source_.index(first_ + at.row(), at.column()), role);
  }
  Qt::ItemFlags flags(const QModelIndex& at) const override {
    if (!at.isValid()) return Qt::NoItemFlags;
    return source_.flags(source_.index(first_ + at.row(), at.column()));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    return source_.headerData(orientation == Qt::Vertical ? first_ + section : section, orientation,
                              role);
  }
  void sort(int column, Qt::SortOrder order) override { source_.sort(column, order); }

 private:
  void Renew() {
    beginResetModel();
    size_ = std::min(source_.rowCount(), capacity_);
    first_ = std::clamp(first_, 0, source_.rowCount() - size_);
    endResetModel();
  }

  QAbstractItemModel& source_;
  int capacity_;
  int first_ = 0;
  int size_ = 0;
};

EventsTable::EventsTable(QWidget* parent, int windowRows)
    : QTableView(parent), windowRows_(std::max(windowRows, 1)) {
  ownPolicy_ = verticalScrollBarPolicy();
  rowsBar_.setObjectName(QStringLiteral("EventsRowsBar"));
  rowsBar_.hide();
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &EventsTable::ViewScrolled);
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &EventsTable::UpdateRowsBar);
  connect(&rowsBar_, &QScrollBar::valueChanged, this, &EventsTable::ShowFrom);
  horizontalHeader()->viewport()->installEventFilter(this);
}

bool EventsTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
    emit HeaderPressed(static_cast<QMouseEvent*>(event)->modifiers());
  }
  return QTableView::eventFilter(watched, event);
}

EventsTable::~EventsTable() {
  // The view's own scroll bar goes after this table's part of it.
  disconnect(verticalScrollBar(), nullptr, this, nullptr);
}

void EventsTable::SetRowsModel(QAbstractItemModel* model) {
  auto* window = new RowWindow(*model, windowRows_, this);
  setModel(window);
  delete window_;
  window_ = window;
  connect(window_, &QAbstractItemModel::modelReset, this, &EventsTable::Rewindowed);
  // A selection the user changes is the window's again.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!moving_) allSelected_ = false;
  });
  Rewindowed();
}

bool EventsTable::windowed() const {
  return window_ != nullptr && window_->windowed();
}

int EventsTable::WindowFirst() const {
  return window_ != nullptr ? window_->first() : 0;
}

int EventsTable::TopRow() const {
  const int row = rowAt(0);
  return WindowFirst() + std::max(row, 0);
}

int EventsTable::Page() const {
  return std::max(verticalScrollBar()->pageStep(), 1);
}

void EventsTable::Rewindowed() {
  if (moving_) return;  // the window moved along: the rows are the same
  allSelected_ = false;
  const bool all = !windowed();
  // Row by row, so that the view's scroll value is the window's top row.
  if (!all) setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setVerticalScrollBarPolicy(all ? ownPolicy_ : Qt::ScrollBarAlwaysOff);
  rowsBar_.setVisible(!all);
  UpdateRowsBar();
}

void EventsTable::updateGeometries() {
  QTableView::updateGeometries();
  UpdateRowsBar();
}

void EventsTable::UpdateRowsBar() {
  if (!windowed()) return;
  const QSignalBlocker quiet(rowsBar_);
  const int page = Page();
  rowsBar_.setRange(0, std::max(window_->sourceRows() - page, 0));
  rowsBar_.setPageStep(page);
  rowsBar_.setSingleStep(1);
  rowsBar_.setValue(window_->first() + verticalScrollBar()->value());
}

bool EventsTable::NearAnEdge(int windowRow) const {
  const int page = Page();
  const bool before = window_->first() > 0 && windowRow < 2 * page;
  const bool after = window_->first() + window_->rowCount() < window_->sourceRows() &&
                     windowRow + 3 * page > window_->rowCount();
  return before || after;
}

void EventsTable::ViewScrolled(int value) {
  if (!windowed() || moving_) return;
  if (NearAnEdge(value)) {
    ShowFrom(window_->first() + value);
    return;
  }
  const QSignalBlocker quiet(rowsBar_);
  rowsBar_.setValue(window_->first() + value);
}

void EventsTable::ShowFrom(int top) {
  if (!windowed()) return;
  top = std::clamp(top, 0, window_->sourceRows() - 1);
  const int row = top - window_->first();
  if (row < 0 || row >= window_->rowCount() || NearAnEdge(row)) CentreOn(top);
  moving_ = true;
  verticalScrollBar()->setValue(top - window_->first());
  moving_ = false;
  const QSignalBlocker quiet(rowsBar_);
  rowsBar_.setValue(window_->first() + verticalScrollBar()->value());
}

void EventsTable::CentreOn(int row) {
  const int first = window_->first();
  const int top = TopRow();
  const QItemSelection selected = SelectedRows();
  const QModelIndex current = currentIndex();
  const int currentRow = current.isValid() ? first + current.row() : -1;
  moving_ = true;
  if (window_->MoveTo(row - window_->rowCount() / 2)) {
    const int now = window_->first();
    const int end = now + window_->rowCount();
    QItemSelection inWindow;
    for (const QItemSelectionRange& range : selected) {
      const int from = std::max(range.top(), now);
      const int to = std::min(range.bottom(), end - 1);
      if (from > to) continue;
      inWindow.select(window_->index(from - now, range.left()),
                      window_->index(to - now, range.right()));
    }
    selectionModel()->select(inWindow, QItemSelectionModel::ClearAndSelect);
    selectionModel()->setCurrentIndex(currentRow >= now && currentRow < end
                                          ? window_->index(currentRow - now, current.column())
                                          : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
    verticalScrollBar()->setValue(top - now);
  }
  moving_ = false;
}

QItemSelection EventsTable::SelectedRows() const {
  QItemSelection rows;
  if (window_ == nullptr) return rows;
  QAbstractItemModel& source = window_->source();
  if (allSelected_) {
    rows.select(source.index(0, 0), source.index(source.rowCount() - 1, source.columnCount() - 1));
    return rows;
  }
  const int first = window_->first();
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    rows.select(source.index(first + range.top(), range.left()),
                source.index(first + range.bottom(), range.right()));
  }
  return rows;
}

void EventsTable::SelectModelRow(int row) {
  if (window_ == nullptr) return;
  ShowFrom(row - Page() / 2);
  const QModelIndex at = window_->index(row - window_->first(), 0);
  selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
  scrollTo(at, QAbstractItemView::PositionAtCenter);
}

void EventsTable::selectAll() {
  const bool selects = selectionMode() == QAbstractItemView::ExtendedSelection ||
                       selectionMode() == QAbstractItemView::MultiSelection;
  moving_ = true;
  allSelected_ = selects && windowed();
  QTableView::selectAll();
  moving_ = false;
}

QModelIndex EventsTable::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  if (!windowed()) return QTableView::moveCursor(cursorAction, modifiers);
  const int column = std::max(currentIndex().column(), 0);
  // The first and the last of every row, whichever window holds them.
  if (modifiers & Qt::ControlModifier) {
    if (cursorAction == MoveHome) {
      ShowFrom(0);
      return window_->index(0, column);
    }
    if (cursorAction == MoveEnd) {
      ShowFrom(window_->sourceRows() - 1);
      return window_->index(window_->rowCount() - 1, column);
    }
  }
  // Elsewhere within the window: the row the cursor goes to is shown, which
  // moves the window on near its ends.
  return QTableView::moveCursor(cursorAction, modifiers);
}

}  // namespace korvan::app
