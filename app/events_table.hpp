// The events table of a record window: a table view of a model of any number
// of rows (a record's 20 million events) that holds a window of them at a
// time, since Qt's views keep memory for every row they have (a header
// section each, and more while they are laid out). Up to windowRows rows are
// the view's, moved along as the table scrolls, and a scroll bar of the
// table's own beside it runs over every row; the selection and the current
// row go along with the window while they lie within it. A model of no more
// rows than the window is the view's as it is, with the view's own scroll bar.
#pragma once

#include <QItemSelection>
#include <QModelIndex>
#include <QScrollBar>
#include <QTableView>

namespace korvan::app {

class RowWindow;

class EventsTable final : public QTableView {
  Q_OBJECT

 public:
  // A million rows: a sheet's worth, as many as a copy takes.
  static constexpr int kWindowRows = 1 << 20;

  explicit EventsTable(QWidget* parent = nullptr, int windowRows = kWindowRows);
  ~EventsTable() override;

  // Shows the rows of `model`, which outlives the table.
  void SetRowsModel(QAbstractItemModel* model);

  // The scroll bar over every row, for the window to place beside the table;
  // shown while the table holds a window of the rows.
  QScrollBar* RowsBar() { return &rowsBar_; }
  // Whether the table holds a window of the model's rows rather than all.
  bool windowed() const;
  // The model's row at the top of the table, and of the window's first.
  int TopRow() const;
  int WindowFirst() const;

  // The selected cells in the model's rows: all of them after a Select All,
  // else those of the window.
  QItemSelection SelectedRows() const;
  // Selects the model's row alone, makes it current and shows it in the middle.
  void SelectModelRow(int row);

  void selectAll() override;

 signals:
  // A press on the header, with its keys (Shift adds a sort key).
  void HeaderPressed(Qt::KeyboardModifiers modifiers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void updateGeometries() override;

 private:
  int Page() const;
  void Rewindowed();
  void UpdateRowsBar();
  void ViewScrolled(int value);
  // Shows the model's rows from `top`, the window moved where it must be.
  void ShowFrom(int top);
  // The window moved to begin about `row`, the top row and the selection kept
  // as far as the new window holds them.
  void CentreOn(int row);
  // Whether the window row lies within two screens of an end of the window
  // that more rows follow.
  bool NearAnEdge(int windowRow) const;

  int windowRows_;
  RowWindow* window_ = nullptr;  // a child of the table
  QScrollBar rowsBar_{Qt::Vertical};
  Qt::ScrollBarPolicy ownPolicy_ = Qt::ScrollBarAsNeeded;
  bool moving_ = false;       // the table moves its window or selects: not the user
  bool allSelected_ = false;  // by Select All, every row of the model
};

}  // namespace korvan::app
