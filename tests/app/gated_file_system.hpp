// The real file system for the window tests, with a gate on the recording's
// reads: a chosen read waits, on the operation's worker thread, until the
// test has done what it wants to do at that point (close a window, look at
// the gauge) and releases it; chosen reads fail with EIO; the first write into
// a chosen file, and its close (once it is written whole), can wait the same
// way. A held read lasts
// longer than the core's polling interval, so that the operation polls for a
// stop at its first chance after it: a test stops an operation at a known
// point, whatever the machine's speed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

#include <QCoreApplication>
#include <QTest>

#include "files/file_io.hpp"

namespace korvan::app::test {

// (offset, length) of a read of the recording → whether the gate acts on it.
// Called on the worker thread, in the order of the reads.
using ReadChoice = std::function<bool(std::int64_t offset, std::size_t length)>;

class GatedFileSystem final : public FileSystem {
 public:
  ~GatedFileSystem() override { Release(); }

  // The next read on a worker for which `at` is true waits there until
  // Release(). Reads on the window's own thread (the thread that calls this)
  // are never held, nor asked about.
  void HoldAt(ReadChoice at) {
    const std::lock_guard lock(mutex_);
    holdAt_ = std::move(at);
    window_ = std::this_thread::get_id();
  }
  // The next write on a worker into a file created by the name `path` waits
  // there until Release().
  void HoldFirstWriteTo(const std::filesystem::path& path) {
    const std::lock_guard lock(mutex_);
    holdWriteTo_ = path;
    window_ = std::this_thread::get_id();
  }
  // The close of the next file created on a worker by the name `path` (its
  // scratch file too), once everything is written into it, waits there until
  // Release().
  void HoldCloseOf(const std::filesystem::path& path) {
    const std::lock_guard lock(mutex_);
    holdCloseOf_ = path;
    window_ = std::this_thread::get_id();
  }
  // Reads for which `at` is true fail with EIO (none when empty).
  void FailAt(ReadChoice at) {
    const std::lock_guard lock(mutex_);
    failAt_ = std::move(at);
  }
  // Runs the window's event loop until a read waits at the gate, then delivers
  // whatever the worker posted before it (its progress window, its gauge).
  bool WaitUntilHeld(int timeoutMs = 120000) {
    if (!QTest::qWaitFor([this] { return Held(); }, timeoutMs)) return false;
    QCoreApplication::sendPostedEvents();
    return true;
  }
  bool Held() {
    const std::lock_guard lock(mutex_);
    return holding_;
  }
  // Lets the waiting read go on, and every later one.
  void Release() { ReleaseAndHoldAt(nullptr); }
  // Lets the waiting read go on and holds the next read for which `at` is true.
  void ReleaseAndHoldAt(ReadChoice at) {
    {
      const std::lock_guard lock(mutex_);
      holdAt_ = std::move(at);
      window_ = std::this_thread::get_id();
      holding_ = false;
      ++releases_;
    }
    changed_.notify_all();
  }

  std::unique_ptr<InputFile> OpenRead(const std::filesystem::path& path,
                                      std::error_code& error) override {
    auto file = LocalFileSystem().OpenRead(path, error);
    if (file == nullptr) return nullptr;
    return std::make_unique<GatedInput>(std::move(file), *this);
  }
  std::unique_ptr<OutputFile> Create(const std::filesystem::path& path,
                                     std::error_code& error) override {
    auto file = LocalFileSystem().Create(path, error);
    if (file == nullptr) return nullptr;
    return std::make_unique<GatedOutput>(std::move(file), *this, path);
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
    // Writes into a file's scratch file are writes to that file.
    auto file = LocalFileSystem().CreateScratch(final, scratch, error);
    if (file == nullptr) return nullptr;
    return std::make_unique<GatedOutput>(std::move(file), *this, final);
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
  class GatedInput final : public InputFile {
   public:
    GatedInput(std::unique_ptr<InputFile> inner, GatedFileSystem& gate)
        : inner_(std::move(inner)), gate_(gate) {}
    std::int64_t size() const override { return inner_->size(); }
    std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
      if (gate_.Pass(offset, out.size())) {
        failed_ = false;
        return inner_->ReadAt(offset, out);
      }
      failed_ = true;
      return -1;
    }
    std::error_code LastError() const override {
      return failed_ ? std::make_error_code(std::errc::io_error) : inner_->LastError();
    }
    bool IsSameFile(const std::filesystem::path& path) const override {
      return inner_->IsSameFile(path);
    }

   private:
    std::unique_ptr<InputFile> inner_;
    GatedFileSystem& gate_;
    bool failed_ = false;
  };

  class GatedOutput final : public OutputFile {
   public:
    GatedOutput(std::unique_ptr<OutputFile> inner, GatedFileSystem& gate,
                std::filesystem::path path)
        : inner_(std::move(inner)), gate_(gate), path_(std::move(path)) {}
    bool Write(std::span<const char> data) override {
      gate_.PassWrite(path_);
      return inner_->Write(data);
    }
    bool Close() override {
      gate_.PassClose(path_);
      return inner_->Close();
    }
    std::error_code LastError() const override { return inner_->LastError(); }

   private:
    std::unique_ptr<OutputFile> inner_;
    GatedFileSystem& gate_;
    std::filesystem::path path_;
  };

  // Waits, holding, until the next release.
  void WaitHere(std::unique_lock<std::mutex>& lock) {
    holding_ = true;
    const auto since = std::chrono::steady_clock::now();
    const std::uint64_t release = releases_;
    changed_.wait(lock, [&] { return releases_ != release; });
    lock.unlock();
    std::this_thread::sleep_until(since + kLongerThanAPoll);
    lock.lock();
  }

  void PassWrite(const std::filesystem::path& path) {
    std::unique_lock lock(mutex_);
    if (!holdWriteTo_.empty() && std::this_thread::get_id() != window_ && path == holdWriteTo_) {
      holdWriteTo_.clear();
      WaitHere(lock);
    }
  }

  void PassClose(const std::filesystem::path& path) {
    std::unique_lock lock(mutex_);
    if (!holdCloseOf_.empty() && std::this_thread::get_id() != window_ && path == holdCloseOf_) {
      holdCloseOf_.clear();
      WaitHere(lock);
    }
  }

  // The core polls for a stop every 20 ms or so.
  static constexpr auto kLongerThanAPoll = std::chrono::milliseconds(25);

  // Waits where the read is held; false where it is to fail.
  bool Pass(std::int64_t offset, std::size_t length) {
    std::unique_lock lock(mutex_);
    if (holdAt_ && std::this_thread::get_id() != window_ && holdAt_(offset, length)) {
      holdAt_ = nullptr;
      WaitHere(lock);
    }
    return !(failAt_ && failAt_(offset, length));
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  ReadChoice holdAt_;
  std::thread::id window_;
  ReadChoice failAt_;
  std::filesystem::path holdWriteTo_;
  std::filesystem::path holdCloseOf_;
  bool holding_ = false;
  std::uint64_t releases_ = 0;
};

}  // namespace korvan::app::test
