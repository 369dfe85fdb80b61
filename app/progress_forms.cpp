#include "app/progress_forms.hpp"

#include <QCloseEvent>
#include <QWindow>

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
  winId();  // creates the native window, so that it can stay above its owner
  if (QWindow* ownerWindow = owner.window()->windowHandle()) {
    windowHandle()->setTransientParent(ownerWindow);
  }
  const QRect area = owner.frameGeometry();
  move(area.center() - QPoint(width() / 2, height() / 2));
  show();
  repaint();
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
