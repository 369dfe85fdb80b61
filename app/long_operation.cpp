#include "app/long_operation.hpp"

#include <QApplication>
#include <QMetaObject>

#include "recording/numeric.hpp"

namespace korvan::app {

// The core's view of the operation, used on the worker thread only: it reads
// the flags and posts to the window's thread, never touching a widget.
class LongOperation::WorkerProgress final : public korvan::Progress {
 public:
  explicit WorkerProgress(LongOperation& operation) : operation_(operation) {}

  void Start(std::int64_t maximum) override {
    QMetaObject::invokeMethod(
        &operation_, [op = &operation_, maximum] { op->ShowWindow(maximum); },
        Qt::QueuedConnection);
  }
  void SetProgress(std::int64_t value) override {
    operation_.latest_.store(value, std::memory_order_relaxed);
    // The gauge takes the latest value when the update arrives; until then
    // further reports only change that value.
    if (!operation_.progressPending_.exchange(true, std::memory_order_acq_rel)) {
      QMetaObject::invokeMethod(
          &operation_, [op = &operation_] { op->ShowProgress(); }, Qt::QueuedConnection);
    }
  }
  void MakingFile() override {
    QMetaObject::invokeMethod(
        &operation_, [op = &operation_] { emit op->MakingFile(); }, Qt::QueuedConnection);
  }
  bool StopRequested() override { return operation_.StopRequested(); }
  bool StopPending() const override { return operation_.StopRequested(); }
  bool Abandoned() override { return operation_.abandoned_.load(std::memory_order_acquire); }

 private:
  LongOperation& operation_;
};

LongOperation::LongOperation(QWidget& owner, ProgressKind kind) : owner_(owner), kind_(kind) {}

LongOperation::~LongOperation() {
  if (worker_ != nullptr) {
    Abandon();
    worker_->wait();
  }
  Close();
}

void LongOperation::Run(std::function<void(korvan::Progress&)> work) {
  if (worker_ != nullptr || progress_ != nullptr) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  hourglass_ = true;
  progress_ = std::make_unique<WorkerProgress>(*this);
  worker_.reset(QThread::create([work = std::move(work), &progress = *progress_] {
    // Qt starts it through Windows, which leaves the x87 unit at 53 bits.
    korvan::numeric::UseExtendedPrecisionOnThisThread();
    work(progress);
  }));
  // Emitted on the worker's thread as it ends: queued to this one.
  connect(worker_.get(), &QThread::finished, this, &LongOperation::WorkerFinished);
  worker_->start();
}

void LongOperation::RequestStop() {
  CancelFlag.store(true, std::memory_order_release);
}

void LongOperation::Abandon() {
  abandoned_.store(true, std::memory_order_release);
  RequestStop();
  if (form_ != nullptr) form_->hide();
}

void LongOperation::ShowWindow(std::int64_t maximum) {
  if (form_ != nullptr) {
    form_->CGauge1.SetMaxValue(maximum);
    return;
  }
  // Not for an operation given up before its work began.
  if (abandoned_.load(std::memory_order_acquire)) return;
  if (kind_ == ProgressKind::Analysis) {
    form_ = std::make_unique<TFormAnalysis>();
  } else {
    form_ = std::make_unique<TFormRecording>();
  }
  connect(form_.get(), &TProgressForm::Closed, this, &LongOperation::RequestStop);
  form_->CGauge1.SetProgress(0);
  form_->ShowCentredOver(owner_);
  form_->CGauge1.SetMaxValue(maximum);
}

void LongOperation::ShowProgress() {
  // Cleared before the value is read: a report after this read posts again.
  progressPending_.store(false, std::memory_order_release);
  if (form_ != nullptr) form_->CGauge1.SetProgress(latest_.load(std::memory_order_relaxed));
}

void LongOperation::WorkerFinished() {
  worker_->wait();
  worker_.reset();
  emit WorkDone();
}

void LongOperation::Close() {
  form_.reset();
  if (hourglass_) {
    hourglass_ = false;
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace korvan::app
