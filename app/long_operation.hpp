// A long operation run from the window (a scan, a save, Save All, a preview's
// read): the core's work on a worker thread; on the window's thread its
// progress window, gauge and hourglass; between the two a stop flag that the
// window sets and the work polls, and the progress the work reports, passed
// on coalesced (one pending update at most, however often the work reports).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>
#include <QThread>
#include <QWidget>

#include "app/progress_forms.hpp"
#include "recording/progress.hpp"

namespace korvan::app {

enum class ProgressKind {
  Analysis,   // the scan's window, TFormAnalysis
  Recording,  // the recording window, TFormRecording: a save, Save All, a preview's read
};

class LongOperation final : public QObject {
  Q_OBJECT

 public:
  // The progress window is centred over `owner` and stays above it.
  LongOperation(QWidget& owner, ProgressKind kind);
  // A work still running is given up and waited for; the progress window and
  // the hourglass go with the operation.
  ~LongOperation() override;
  LongOperation(const LongOperation&) = delete;
  LongOperation& operator=(const LongOperation&) = delete;

  // Sets the hourglass and runs `work` on a worker thread, once. The progress
  // window appears when the work starts its progress (so never for a file that
  // cannot be opened) and shows what the work reports; its close asks the work
  // to stop. WorkDone follows on the window's thread once the worker has ended.
  void Run(std::function<void(korvan::Progress&)> work);

  // The user's stop: the work stops at its next poll. Nothing undoes it; the
  // flag starts cleared with each operation.
  void RequestStop();
  // The window is going (the application ends): a stop, and the work is told
  // that nobody will see what comes out. The progress window hides at once.
  void Abandon();
  bool StopRequested() const { return CancelFlag.load(std::memory_order_acquire); }

  ProgressKind kind() const { return kind_; }
  // The progress window, from the work's start of its progress to Close.
  TProgressForm* Window() const { return form_.get(); }

  // The end of the end phase, once WorkDone came: the progress window
  // destroyed, the arrow cursor back.
  void Close();

 signals:
  void WorkDone();
  // The work's writer makes its file from what it wrote (Progress::MakingFile).
  void MakingFile();

 private:
  class WorkerProgress;

  void ShowWindow(std::int64_t maximum);
  void ShowProgress();
  void WorkerFinished();

  QWidget& owner_;
  ProgressKind kind_;
  std::unique_ptr<TProgressForm> form_;
  bool hourglass_ = false;
  std::unique_ptr<WorkerProgress> progress_;
  std::unique_ptr<QThread> worker_;

  // Shared with the worker.
  std::atomic<bool> CancelFlag{false};
  std::atomic<bool> abandoned_{false};
  std::atomic<std::int64_t> latest_{0};       // the progress reported last
  std::atomic<bool> progressPending_{false};  // an update of the gauge is on its way
};

}  // namespace korvan::app
