// The record list: one summary line per record, a horizontal scroll extent in
// pixels set from the longest line, a double-click wherever it lands, and Enter
// on the current line.
#pragma once

#include <QListWidget>
#include <QStyledItemDelegate>

namespace korvan::app {

// Gives every line the list's extent as its width, so that the extent is what
// the horizontal scroll bar covers.
class ExtentDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void SetExtent(int pixels) { extent_ = pixels; }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int extent_ = 0;
};

class TListBox final : public QListWidget {
  Q_OBJECT

 public:
  explicit TListBox(QWidget* parent = nullptr);

  void SetHorizontalExtent(int pixels);
  int HorizontalExtent() const { return extent_; }

 signals:
  // A double-click anywhere on the list, on a line or below the last one.
  void DoubleClicked();
  // Enter or Return, the current line selected first if it was only current.
  void EnterPressed();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ExtentDelegate delegate_{this};
  int extent_ = 0;
};

}  // namespace korvan::app
