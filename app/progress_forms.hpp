// The two progress windows: the analysis window of the scan and the recording
// window of the export. Closing one asks its operation to stop.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "app/gauge.hpp"

namespace korvan::app {

class TProgressForm : public QWidget {
  Q_OBJECT

 public:
  TCGauge CGauge1{this};

  // Shows the window centred over owner, frames included, and paints it at once.
  void ShowCentredOver(QWidget& owner);

 signals:
  // The user closed the window: the running operation is to stop. Its stop
  // flag is the operation's (it is set before the window exists and read on
  // the operation's thread); the window's activation leaves it alone, so that
  // a stop asked for, by this window's close or the main window's, is never
  // undone.
  void Closed();

 public slots:
  void FormClose() { emit Closed(); }

 protected:
  TProgressForm(const QString& caption, const QColor& barColor);

  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Places the window's frame, taken to be `frame` around its client area,
  // centred over the owner's.
  void CentreOverOwner(const QMargins& frame);

  QPointer<QWidget> owner_;
  QMargins centredFrame_;  // the frame it was last centred with
};

class TFormAnalysis final : public TProgressForm {
  Q_OBJECT

 public:
  TFormAnalysis();
};

class TFormRecording final : public TProgressForm {
  Q_OBJECT

 public:
  TFormRecording();
};

}  // namespace korvan::app
