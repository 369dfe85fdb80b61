#include "app/list_box.hpp"

#include <QKeyEvent>

namespace korvan::app {

namespace {
constexpr int kInitialExtent = 10;
}

QSize ExtentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return {extent_, QStyledItemDelegate::sizeHint(option, index).height()};
}

TListBox::TListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSortingEnabled(false);
  // Every line has the same size: the extent, one text line high. This also
  // keeps a list of 100000 lines quick to lay out.
  setUniformItemSizes(true);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setItemDelegate(&delegate_);
  SetHorizontalExtent(kInitialExtent);
}

void TListBox::SetHorizontalExtent(int pixels) {
  extent_ = pixels;
  delegate_.SetExtent(pixels);
  doItemsLayout();
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

void TListBox::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (!enter || modifiers != Qt::NoModifier) {
    QListWidget::keyPressEvent(event);
    return;
  }
  // Handled here rather than through the view's activation, which some styles
  // also give a single click.
  event->accept();
  const int row = currentRow();
  if (row >= 0 && !item(row)->isSelected()) setCurrentRow(row);
  emit EnterPressed();
}

}  // namespace korvan::app
