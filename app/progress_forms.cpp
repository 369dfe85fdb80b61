#include "app/progress_forms.hpp"

#include <QCloseEvent>
#include <QWindow>

#include "app/frame_margins.hpp"
#include "app/icons.hpp"

namespace korvan::app {

TProgressForm::TProgressForm(const QString& caption, const QColor& barColor)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(caption);
  setWindowIcon(ProgramIcon());
  setFixedSize(481, 43);
  QFont small = font();
  small.setPixelSize(11);
  setFont(small);
  CGauge1.setObjectName(QStringLiteral("CGauge1"));
  CGauge1.setGeometry(10, 10, 464, 31);
  CGauge1.SetForeColor(barColor);
}

void TProgressForm::ShowCentredOver(QWidget& owner) {
  owner_ = owner.window();
  winId();  // creates the native window, so that it can stay above its owner
  if (QWindow* ownerWindow = owner_->windowHandle()) {
    windowHandle()->setTransientParent(ownerWindow);
  }
  // Until the window manager has framed it, its frame is taken to be the owner's.
  CentreOverOwner(FrameMargins(*owner_));
  show();
  repaint();
}

void TProgressForm::CentreOverOwner(const QMargins& frame) {
  centredFrame_ = frame;
  const QSize outer = size().grownBy(frame);
  QPoint at = owner_->frameGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
  // A window not framed yet is placed by its client area.
  if (FrameMargins(*this).isNull()) at += QPoint(frame.left(), frame.top());
  move(at);
}

bool TProgressForm::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // An X11 window manager tells the frame only once it has framed the mapped
  // window: centred again when the frame is not the one taken.
  // (While it does, Qt may report a frame that is no frame around the window.)
  const QEvent::Type type = event->type();
  if ((type == QEvent::Move || type == QEvent::Resize) && isVisible() && owner_ != nullptr) {
    const QMargins frame = FrameMargins(*this);
    const bool aFrame =
        frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
    if (aFrame && frame != centredFrame_) CentreOverOwner(frame);
  }
  return handled;
}

void TProgressForm::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();  // the window hides; the operation sees the flag at its next check
}

TFormAnalysis::TFormAnalysis() : TProgressForm(tr("File analysis in progress"), QColor(255, 0, 0)) {
  setObjectName(QStringLiteral("FormAnalysis"));
}

TFormRecording::TFormRecording()
    : TProgressForm(tr("File Recording in progress"), QColor(0, 0, 255)) {
  setObjectName(QStringLiteral("FormRecording"));
}

}  // namespace korvan::app
