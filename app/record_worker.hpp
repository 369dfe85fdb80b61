// A record window's reads of its recording off the window's thread: zooming
// and panning read the shown range again, sorting and filtering the events
// table read the record, a sorted table reads the entries of the rows shown,
// the statistics count the record and the shown range.
// One thread with a file of its own; of each kind of work only the latest
// asked for counts: a newer one stops the one running at its next poll, and
// only the latest's result reaches the window.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QMetaObject>
#include <QObject>

#include "files/file_io.hpp"
#include "recording/progress.hpp"

namespace korvan::app {

class RecordWorker final : public QObject {
  Q_OBJECT

 public:
  enum class Kind {
    Detail,
    Rows,
    Entries,
    Locate,
    Statistics,
    ShownStatistics,
    Find,              // a row of the events table matching what is looked for
    Selection,         // the statistics of the rows selected
    CursorStatistics,  // of the events between the chart's cursors
    Search,            // the next event at or above the threshold
    Compared,          // a record laid over the chart (by a worker of its recording)
  };
  static constexpr std::size_t kKinds = 11;

  // Opens the recording for the worker's own reads; without it no work runs.
  RecordWorker(FileSystem& files, const std::filesystem::path& recording,
               QObject* parent = nullptr);
  // The work running is stopped and waited for.
  ~RecordWorker() override;
  RecordWorker(const RecordWorker&) = delete;
  RecordWorker& operator=(const RecordWorker&) = delete;

  bool ok() const { return file_ != nullptr; }
  // Whether work waits or runs, or its result is on its way.
  bool busy() const { return outstanding_ > 0; }

  // Runs `work` on the worker; then `done` on the window's thread with what it
  // returned, unless newer work of the same kind was asked for meanwhile.
  template <class Result>
  void Post(Kind kind, std::function<Result(InputFile&, Progress&)> work,
            std::function<void(Result)> done) {
    const std::uint64_t generation = ++generations_[Index(kind)];
    Queue(kind, [this, kind, generation, work = std::move(work), done = std::move(done)](
                    InputFile& file, Progress& progress) mutable {
      auto result = std::make_shared<Result>(work(file, progress));
      QMetaObject::invokeMethod(
          this,
          [this, kind, generation, result, done = std::move(done)] {
            if (generations_[Index(kind)] == generation) done(std::move(*result));
            Finished();
          },
          Qt::QueuedConnection);
    });
  }

 signals:
  // No work waits or runs any more, and every result has been delivered.
  void Idle();

 private:
  class JobProgress;
  struct Job {
    Kind kind = Kind::Detail;
    std::uint64_t generation = 0;
    std::function<void(InputFile&, Progress&)> run;
  };

  static std::size_t Index(Kind kind) { return static_cast<std::size_t>(kind); }
  void Queue(Kind kind, std::function<void(InputFile&, Progress&)> run);
  void Loop();
  void Finished();

  std::unique_ptr<InputFile> file_;  // the worker's alone
  std::array<std::atomic<std::uint64_t>, kKinds> generations_{};
  int outstanding_ = 0;  // on the window's thread: posted and not yet delivered

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool quitting_ = false;
  std::thread thread_;
};

}  // namespace korvan::app
