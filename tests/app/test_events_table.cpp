// The events table over more rows than its view holds: a window of 1,000 of
// a model's 100,000 rows, moved along by the scroll bar over every row, the
// cursor keys and the wheel; the selection and the current row kept as the
// window moves; Select All of every row; a far row selected and shown; a
// model within the window shown as a plain table.
#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include "app/events_table.hpp"
#include "gui_test_main.hpp"

using korvan::app::EventsTable;

namespace {

constexpr int kWindow = 1000;
constexpr int kRows = 100'000;

// Rows of three columns whose cells say their row: "17".
class Rows final : public QAbstractTableModel {
 public:
  explicit Rows(int rows) : rows_(rows) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : rows_;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : 3;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return QString::number(index.row());
  }
  void SetRows(int rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
  }
  void Changed(int first, int last) { emit dataChanged(index(first, 0), index(last, 2)); }

 private:
  int rows_;
};

// A table as the record window lays it out: the rows bar beside it.
struct Shown {
  explicit Shown(int rows) : model(rows) {
    auto* layout = new QHBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    table = new EventsTable(&panel, kWindow);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->SetRowsModel(&model);
    layout->addWidget(table, 1);
    layout->addWidget(table->RowsBar());
    panel.resize(400, 300);
    panel.show();
    QApplication::processEvents();
  }

  // The model's rows selected, as [first, last] spans.
  QList<QPair<int, int>> Selected() const {
    QList<QPair<int, int>> spans;
    for (const QItemSelectionRange& r : table->SelectedRows()) spans.append({r.top(), r.bottom()});
    return spans;
  }
  int CurrentRow() const {
    const QModelIndex current = table->currentIndex();
    return current.isValid() ? table->WindowFirst() + current.row() : -1;
  }
  // The model's row drawn at the viewport's top, and whether `row` is drawn.
  QString AtTop() const { return table->indexAt(QPoint(5, 1)).data().toString(); }
  bool Shows(int row) const {
    const int viewRow = row - table->WindowFirst();
    if (viewRow < 0 || viewRow >= table->model()->rowCount()) return false;
    const int y = table->rowViewportPosition(viewRow);
    return y >= 0 && y + table->rowHeight(viewRow) <= table->viewport()->height();
  }

  Rows model;
  QWidget panel;
  EventsTable* table;
};

}  // namespace

class EventsTableTest final : public QObject {
  Q_OBJECT

 private slots:
  void aModelWithinTheWindowIsAPlainTable();
  void theRowsBarRunsOverEveryRow_data();
  void theRowsBarRunsOverEveryRow();
  void keysAndTheWheelGoOnPastTheWindow();
  void theSelectionGoesAlongWithTheWindow();
  void aShiftClickExtendsFromTheRowClickedBeforeTheWindowMoved();
  void selectAllSelectsEveryRow();
  void aFarRowIsSelectedAndShown();
  void aResetWindowsTheRowsAnew();
};

void EventsTableTest::aModelWithinTheWindowIsAPlainTable() {
  Shown shown(300);
  QVERIFY(!shown.table->windowed());
  QVERIFY(shown.table->RowsBar()->isHidden());
  QCOMPARE(shown.table->model()->rowCount(), 300);
  QCOMPARE(shown.table->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  shown.table->scrollToBottom();
  QCOMPARE(shown.AtTop().toInt(), shown.table->TopRow());
  QVERIFY(shown.Shows(299));
  shown.table->selectRow(10);
  QCOMPARE(shown.Selected(), (QList<QPair<int, int>>{{10, 10}}));
  shown.table->selectAll();
  QCOMPARE(shown.Selected(), (QList<QPair<int, int>>{{0, 299}}));
}

void EventsTableTest::theRowsBarRunsOverEveryRow_data() {
  QTest::addColumn<int>("top");
  QTest::newRow("the first") << 0;
  QTest::newRow("within the first window") << 37;
  QTest::newRow("at the first window's end") << kWindow - 5;
  QTest::newRow("in the middle") << kRows / 2;
  QTest::newRow("back near the start") << 1;
  QTest::newRow("the last screen") << -1;  // the bar's maximum
}

void EventsTableTest::theRowsBarRunsOverEveryRow() {
  QFETCH(int, top);
  Shown shown(kRows);
  QVERIFY(shown.table->windowed());
  QVERIFY(shown.table->RowsBar()->isVisible());
  QCOMPARE(shown.table->model()->rowCount(), kWindow);
  QScrollBar* bar = shown.table->RowsBar();
  const int page = bar->pageStep();
  QVERIFY(page > 5);
  QCOMPARE(bar->maximum(), kRows - page);
  // Across the record from wherever the bar was.
  bar->setValue(kRows / 3);
  bar->setValue(top < 0 ? bar->maximum() : top);
  const int expected = top < 0 ? kRows - page : top;
  QCOMPARE(shown.table->TopRow(), expected);
  QCOMPARE(shown.AtTop(), QString::number(expected));
  QVERIFY(shown.Shows(expected + page - 1));
  if (top < 0) QVERIFY(shown.Shows(kRows - 1));
  QVERIFY(shown.table->WindowFirst() <= expected);
  QVERIFY(shown.table->WindowFirst() + kWindow >= expected + page);
}

void EventsTableTest::keysAndTheWheelGoOnPastTheWindow() {
  Shown shown(kRows);
  EventsTable* table = shown.table;
  table->setFocus();
  table->selectRow(900);
  for (int i = 0; i < 300; ++i) QTest::keyClick(table, Qt::Key_Down);
  QCOMPARE(shown.CurrentRow(), 1200);
  QVERIFY(shown.Shows(1200));
  QVERIFY(table->WindowFirst() > 0);
  QCOMPARE(shown.Selected(), (QList<QPair<int, int>>{{1200, 1200}}));
  for (int i = 0; i < 40; ++i) QTest::keyClick(table, Qt::Key_PageDown);
  QVERIFY(shown.CurrentRow() > 1200 + 30 * table->RowsBar()->pageStep());
  QVERIFY(shown.Shows(shown.CurrentRow()));
  QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(shown.CurrentRow(), kRows - 1);
  QVERIFY(shown.Shows(kRows - 1));
  QCOMPARE(table->RowsBar()->value(), table->RowsBar()->maximum());
  QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(shown.CurrentRow(), 0);
  QCOMPARE(table->TopRow(), 0);
  QCOMPARE(table->RowsBar()->value(), 0);

  // The wheel over the rows, the view's own scroll bar hidden: on past the first window.
  const QPoint at = table->viewport()->rect().center();
  for (int i = 0; i < 600 && table->TopRow() <= kWindow; ++i) {
    QWheelEvent wheel(at, table->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table->viewport(), &wheel);
  }
  QVERIFY(table->TopRow() > kWindow);
  QCOMPARE(shown.AtTop(), QString::number(table->TopRow()));
  QCOMPARE(table->RowsBar()->value(), table->TopRow());
}

void EventsTableTest::theSelectionGoesAlongWithTheWindow() {
  Shown shown(kRows);
  EventsTable* table = shown.table;
  QItemSelectionModel* selection = table->selectionModel();
  selection->select(QItemSelection(table->model()->index(600, 0), table->model()->index(620, 2)),
                    QItemSelectionModel::ClearAndSelect);
  selection->setCurrentIndex(table->model()->index(610, 1), QItemSelectionModel::NoUpdate);
  // Near the first window's end: the window moves on, the rows selected within it.
  table->RowsBar()->setValue(kWindow - 10);
  QVERIFY(table->WindowFirst() > 0);
  QVERIFY(table->WindowFirst() <= 600);
  QCOMPARE(shown.Selected(), (QList<QPair<int, int>>{{600, 620}}));
  QCOMPARE(shown.CurrentRow(), 610);
  QCOMPARE(table->currentIndex().column(), 1);
  QVERIFY(selection->isRowSelected(605 - table->WindowFirst(), {}));
  // Far away: the window holds them no more.
  table->RowsBar()->setValue(kRows / 2);
  QVERIFY(shown.Selected().isEmpty());
  QCOMPARE(shown.CurrentRow(), -1);
}

void EventsTableTest::aShiftClickExtendsFromTheRowClickedBeforeTheWindowMoved() {
  Shown shown(kRows);
  EventsTable* table = shown.table;
  table->RowsBar()->setValue(600);
  QCOMPARE(table->WindowFirst(), 0);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    table->visualRect(table->model()->index(605, 0)).center());
  QCOMPARE(shown.Selected(), (QList<QPair<int, int>>{{605, 605}}));
  table->RowsBar()->setValue(kWindow - 10);
  QVERIFY(table->WindowFirst() > 0);
  const int row = table->TopRow() + 3;
  QTest::mouseClick(
      table->viewport(), Qt::LeftButton, Qt::ShiftModifier,
      table->visualRect(table->model()->index(row - table->WindowFirst(), 0)).center());
  QCOMPARE(shown.Selected(), (QList<QPair<int, int>>{{605, row}}));
}

void EventsTableTest::selectAllSelectsEveryRow() {
  Shown shown(kRows);
  EventsTable* table = shown.table;
  table->setFocus();
  QTest::keySequence(table, QKeySequence::SelectAll);
  QCOMPARE(shown.Selected(), (QList<QPair<int, int>>{{0, kRows - 1}}));
  table->RowsBar()->setValue(kRows / 2);
  QCOMPARE(shown.Selected(), (QList<QPair<int, int>>{{0, kRows - 1}}));
  QVERIFY(table->selectionModel()->isRowSelected(0, {}));
  // A click selects its row alone.
  const QModelIndex row = table->model()->index(table->TopRow() + 2 - table->WindowFirst(), 0);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(row).center());
  QCOMPARE(shown.Selected(), (QList<QPair<int, int>>{{table->TopRow() + 2, table->TopRow() + 2}}));
}

void EventsTableTest::aFarRowIsSelectedAndShown() {
  Shown shown(kRows);
  for (const int row : {77'777, 3, kRows - 1, 50'001}) {
    shown.table->SelectModelRow(row);
    QCOMPARE(shown.Selected(), (QList<QPair<int, int>>{{row, row}}));
    QCOMPARE(shown.CurrentRow(), row);
    QVERIFY2(shown.Shows(row), qPrintable(QString::number(row)));
    QCOMPARE(shown.table->RowsBar()->value(), shown.table->TopRow());
  }
}

void EventsTableTest::aResetWindowsTheRowsAnew() {
  Shown shown(kRows);
  EventsTable* table = shown.table;
  table->RowsBar()->setValue(kRows - 2000);
  // Changed rows come through where the window holds them.
  QSignalSpy changed(table->model(), &QAbstractItemModel::dataChanged);
  shown.model.Changed(10, 20);
  QCOMPARE(changed.count(), 0);
  shown.model.Changed(kRows - 1990, kRows - 1980);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(changed[0][0].value<QModelIndex>().row(), kRows - 1990 - table->WindowFirst());

  shown.model.SetRows(500);
  QVERIFY(!table->windowed());
  QVERIFY(table->RowsBar()->isHidden());
  QCOMPARE(table->model()->rowCount(), 500);
  QCOMPARE(table->WindowFirst(), 0);
  QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  shown.model.SetRows(5000);
  QVERIFY(table->windowed());
  QVERIFY(table->RowsBar()->isVisible());
  QCOMPARE(table->RowsBar()->maximum(), 5000 - table->RowsBar()->pageStep());
  table->RowsBar()->setValue(table->RowsBar()->maximum());
  QVERIFY(shown.Shows(4999));
}

KORVAN_GUI_TEST_MAIN(EventsTableTest)
#include "test_events_table.moc"
