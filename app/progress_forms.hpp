// The two progress windows: the analysis window of the scan and the recording
// window of the export. Closing one asks its operation to stop.
#pragma once

#include <cstdint>

#include <QWidget>

#include "app/gauge.hpp"

namespace korvan::app {

class TProgressForm : public QWidget {
  Q_OBJECT

 public:
  TCGauge CGauge1{this};
  // 1: the running operation is to stop. Only the operation reads it, right
  // after letting the window process its events. It is 0 when the operation
  // starts (each operation has a window of its own) and nothing sets it back:
  // the window's activation leaves it alone, so that a stop asked for, by this
  // window's close or the main window's, is never undone.
  std::uint8_t CancelFlag = 0;

  // Shows the window centred over owner and paints it at once.
  void ShowCentredOver(QWidget& owner);

 public slots:
  void FormClose() { CancelFlag = 1; }

 protected:
  TProgressForm(const QString& caption, const QColor& barColor);

  void closeEvent(QCloseEvent* event) override;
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
