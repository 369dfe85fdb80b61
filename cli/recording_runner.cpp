#include "cli/recording_runner.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "cli/interrupt.hpp"
#include "cli/messages.hpp"
#include "cli/standard_streams.hpp"
#include "cli/terminal_progress.hpp"
#include "files/path_text.hpp"

namespace korvan::cli {

namespace {

// A recording read through the file layer, its bytes counted as they are read.
class CountingInput final : public InputFile {
 public:
  CountingInput(std::unique_ptr<InputFile> file, std::atomic<std::int64_t>& read)
      : file_(std::move(file)), read_(read) {}
  std::int64_t size() const override { return file_->size(); }
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    const std::int64_t n = file_->ReadAt(offset, out);
    if (n > 0) read_.fetch_add(n, std::memory_order_relaxed);
    return n;
  }
  std::error_code LastError() const override { return file_->LastError(); }
  bool IsSameFile(const std::filesystem::path& path) const override {
    return file_->IsSameFile(path);
  }

 private:
  std::unique_ptr<InputFile> file_;
  std::atomic<std::int64_t>& read_;
};

class CountingFileSystem final : public FileSystem {
 public:
  explicit CountingFileSystem(std::atomic<std::int64_t>& read) : read_(read) {}
  std::unique_ptr<InputFile> OpenRead(const std::filesystem::path& path,
                                      std::error_code& error) override {
    auto file = LocalFileSystem().OpenRead(path, error);
    if (file == nullptr) return nullptr;
    return std::make_unique<CountingInput>(std::move(file), read_);
  }
  std::unique_ptr<OutputFile> Create(const std::filesystem::path& path,
                                     std::error_code& error) override {
    return LocalFileSystem().Create(path, error);
  }
  bool Exists(const std::filesystem::path& path) override { return LocalFileSystem().Exists(path); }
  bool IsRegularFile(const std::filesystem::path& path) override {
    return LocalFileSystem().IsRegularFile(path);
  }
  OutputPlace PlaceOf(const std::filesystem::path& name) override {
    return LocalFileSystem().PlaceOf(name);
  }
  std::unique_ptr<OutputFile> CreateScratch(const std::filesystem::path& final,
                                            std::filesystem::path& scratch,
                                            std::error_code& error) override {
    return LocalFileSystem().CreateScratch(final, scratch, error);
  }
  bool PutInPlace(const std::filesystem::path& scratch, const std::filesystem::path& final,
                  const std::filesystem::path& backup, Placed& placed,
                  std::error_code& error) override {
    return LocalFileSystem().PutInPlace(scratch, final, backup, placed, error);
  }
  void RemoveScratch(const std::filesystem::path& scratch) override {
    LocalFileSystem().RemoveScratch(scratch);
  }

 private:
  std::atomic<std::int64_t>& read_;
};

constexpr auto kRedraw = std::chrono::milliseconds(100);

}  // namespace

struct RunnerCore::State {
  struct Job {
    std::int64_t share = 1;
    std::atomic<std::int64_t> read{0};
    std::atomic<bool> done{false};
    std::string messages;
  };

  RunnerOptions options;
  std::vector<std::unique_ptr<Job>> jobs;
  std::int64_t total = 0;
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> next{0};
  std::size_t running = 0;  // worker threads still taking jobs (under mutex)

  std::int64_t Progress() const {
    std::int64_t value = 0;
    for (const auto& job : jobs) {
      value += job->done ? job->share : std::min(job->share, job->read.load());
    }
    return value;
  }
};

RunnerCore::RunnerCore(const std::vector<std::string>& paths, const RunnerOptions& options)
    : state_(std::make_unique<State>()) {
#ifdef __GLIBC__
  // Each record's tables (a few MiB, made and freed record after record) would
  // otherwise be mapped and unmapped every time, and each unmapping stops every
  // thread of the run to flush its address translations: kept in the threads'
  // own heaps instead.
  constexpr int kMappedFrom = 64 << 20;
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
  mallopt(M_TRIM_THRESHOLD, 4 * kMappedFrom);
#endif
  state_->options = options;
  for (const std::string& path : paths) {
    auto job = std::make_unique<State::Job>();
    std::error_code ec;
    const auto size = std::filesystem::file_size(PathFromUtf8(path), ec);
    const auto bytes = ec ? std::int64_t{0} : static_cast<std::int64_t>(size);
    job->share = std::max<std::int64_t>(1, bytes * std::max(1, options.readsPerByte));
    state_->total += job->share;
    state_->jobs.push_back(std::move(job));
  }
}

RunnerCore::~RunnerCore() = default;

std::size_t RunnerCore::Run(const std::function<void(std::size_t, FileSystem&)>& job,
                            const std::function<void(std::size_t)>& handOn) {
  State& s = *state_;
  const std::size_t count = s.jobs.size();
  const auto workers = static_cast<std::size_t>(
      std::clamp<std::size_t>(s.options.jobs, 1, std::max<std::size_t>(count, 1)));
  s.running = workers;
  const auto work = [&] {
    while (!InterruptRequested()) {
      const std::size_t i = s.next.fetch_add(1);
      if (i >= count) break;
      State::Job& mine = *s.jobs[i];
      {
        CapturedReports caught(mine.messages);
        CountingFileSystem fs(mine.read);
        job(i, fs);
      }
      {
        const std::lock_guard lock(s.mutex);
        mine.done = true;
      }
      s.changed.notify_all();
    }
    {
      const std::lock_guard lock(s.mutex);
      --s.running;
    }
    s.changed.notify_all();
  };
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (std::size_t w = 0; w < workers; ++w) threads.emplace_back(work);

  TerminalProgress bar(s.options.label, s.options.showProgress);
  bar.Start(s.total);
  std::size_t handed = 0;
  for (; handed < count; ++handed) {
    State::Job& next = *s.jobs[handed];
    {
      std::unique_lock lock(s.mutex);
      while (!next.done && s.running > 0) {
        s.changed.wait_for(lock, kRedraw);
        lock.unlock();
        bar.SetProgress(s.Progress());
        lock.lock();
      }
      if (!next.done) break;  // a stop left it unstarted
    }
    bar.Clear();
    WriteStandardError(next.messages);
    next.messages.clear();
    handOn(handed);
    bar.SetProgress(s.Progress());
  }
  for (std::thread& thread : threads) thread.join();
  bar.Clear();
  return handed;
}

}  // namespace korvan::cli
