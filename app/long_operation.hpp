// A scan or an export run from the window: its progress window, the hourglass,
// the disabled main window, and the end phase that undoes them in every outcome.
#pragma once

#include <cstdint>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include "recording/progress.hpp"

namespace korvan::app {

// Form is a progress window class (TFormAnalysis, TFormRecording); slot is the
// main window's reference to the window of that kind, set while it exists.
template <class Form>
class LongOperation final : public korvan::Progress {
 public:
  LongOperation(QWidget& mainWindow, std::unique_ptr<Form>& slot)
      : mainWindow_(mainWindow), slot_(slot) {}
  ~LongOperation() override { End(); }
  LongOperation(const LongOperation&) = delete;
  LongOperation& operator=(const LongOperation&) = delete;

  // The start phase, when the core begins the operation.
  void Start(std::int64_t maximum) override {
    if (started_) {
      slot_->CGauge1.SetMaxValue(maximum);
      return;
    }
    started_ = true;
    slot_ = std::make_unique<Form>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    slot_->CGauge1.SetProgress(0);
    slot_->ShowCentredOver(mainWindow_);
    slot_->CGauge1.SetMaxValue(maximum);
    mainWindow_.setEnabled(false);
  }

  void SetProgress(std::int64_t value) override {
    if (started_) slot_->CGauge1.SetProgress(value);
  }
  // The window's messages are processed at every poll, right before the flag
  // is looked at: that is when a close of the progress window is seen.
  bool StopRequested() override {
    QCoreApplication::processEvents();
    return started_ && slot_->CancelFlag == 1;
  }
  // A progress window no longer shown gives the operation up.
  bool Abandoned() override { return started_ && !slot_->isVisible(); }

  // The end phase; nothing when the operation never started.
  void End() {
    if (!started_) return;
    started_ = false;
    // A main window closed during the operation stays closed: the application
    // is ending.
    if (mainWindow_.isVisible()) {
      mainWindow_.raise();
      mainWindow_.activateWindow();
    }
    QCoreApplication::processEvents();
    mainWindow_.setEnabled(true);
    slot_.reset();
    QApplication::restoreOverrideCursor();
  }

 private:
  QWidget& mainWindow_;
  std::unique_ptr<Form>& slot_;
  bool started_ = false;
};

}  // namespace korvan::app
