#include "app/record_worker.hpp"

#include <algorithm>

namespace korvan::app {

// A job's view of whether to stop: a newer job of its kind, or the worker going.
class RecordWorker::JobProgress final : public Progress {
 public:
  JobProgress(const std::atomic<std::uint64_t>& latest, std::uint64_t generation,
              const bool& quitting, std::mutex& mutex)
      : latest_(latest), generation_(generation), quitting_(quitting), mutex_(mutex) {}
  void SetProgress(std::int64_t) override {}
  bool StopRequested() override {
    if (latest_.load() != generation_) return true;
    const std::lock_guard lock(mutex_);
    return quitting_;
  }

 private:
  const std::atomic<std::uint64_t>& latest_;
  std::uint64_t generation_;
  const bool& quitting_;
  std::mutex& mutex_;
};

RecordWorker::RecordWorker(FileSystem& files, const std::filesystem::path& recording,
                           QObject* parent)
    : QObject(parent) {
  std::error_code error;
  file_ = files.OpenRead(recording, error);
  thread_ = std::thread([this] { Loop(); });
}

RecordWorker::~RecordWorker() {
  {
    const std::lock_guard lock(mutex_);
    quitting_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void RecordWorker::Queue(Kind kind, std::function<void(InputFile&, Progress&)> run) {
  if (file_ == nullptr) return;
  ++outstanding_;
  {
    const std::lock_guard lock(mutex_);
    // The one waiting of this kind is given up for the new one.
    const auto waiting = std::find_if(jobs_.begin(), jobs_.end(),
                                      [kind](const Job& job) { return job.kind == kind; });
    if (waiting != jobs_.end()) {
      jobs_.erase(waiting);
      --outstanding_;
    }
    jobs_.push_back({kind, generations_[Index(kind)].load(), std::move(run)});
  }
  wake_.notify_all();
}

void RecordWorker::Loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return quitting_ || !jobs_.empty(); });
      if (quitting_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    JobProgress progress(generations_[Index(job.kind)], job.generation, quitting_, mutex_);
    job.run(*file_, progress);
  }
}

void RecordWorker::Finished() {
  if (--outstanding_ == 0) emit Idle();
}

}  // namespace korvan::app
