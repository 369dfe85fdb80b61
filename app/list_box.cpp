#include "app/list_box.hpp"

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

}  // namespace korvan::app
