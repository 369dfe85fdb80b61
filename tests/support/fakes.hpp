// Test doubles for the progress interface and the file layer.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "files/file_io.hpp"
#include "recording/progress.hpp"

namespace korvan::testing {

// Polls at every step, as a window that pumps its messages each time; asks to
// stop at the poll after the first `stopAfter` (never when negative).
class StepProgress final : public Progress {
 public:
  explicit StepProgress(long stopAfter = -1)
      : Progress(Polling::EveryStep), stopAfter_(stopAfter) {}
  void Start(std::int64_t total) override { maximum = total; }
  void SetProgress(std::int64_t value) override { last = value; }
  bool StopRequested() override {
    ++polls;
    return stopAfter_ >= 0 && polls > stopAfter_;
  }
  bool Abandoned() override { return abandoned; }
  long polls = 0;
  std::int64_t maximum = -1;
  std::int64_t last = -1;
  bool abandoned = false;

 private:
  long stopAfter_;
};

// A recording in memory whose reads can be made to fail (with EIO) or come
// up short (with no reason).
class FaultyInput final : public InputFile {
 public:
  explicit FaultyInput(std::vector<std::uint8_t> bytes) : file_(std::move(bytes)) {}
  std::int64_t size() const override { return file_.size(); }
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    const int index = reads++;
    error_.clear();
    if (failRead && failRead(index, offset, out.size())) {
      error_ = std::make_error_code(std::errc::io_error);
      return -1;
    }
    const auto n = file_.ReadAt(offset, out);
    if (shortRead && shortRead(index, offset, out.size()) && n > 0) return n - 1;
    return n;
  }
  std::error_code LastError() const override { return error_; }
  // (read index, offset, length) → whether that read fails, or comes up short.
  std::function<bool(int, std::int64_t, std::size_t)> failRead;
  std::function<bool(int, std::int64_t, std::size_t)> shortRead;
  int reads = 0;

 private:
  MemoryInput file_;
  std::error_code error_;
};

// Output in memory whose writes fail (with ENOSPC) from the `failFrom`-th on
// (never when negative).
class FaultyOutput final : public OutputFile {
 public:
  explicit FaultyOutput(int failFrom = -1) : failFrom_(failFrom) {}
  bool Write(std::span<const char> data) override {
    if (failFrom_ >= 0 && writes++ >= failFrom_) return false;
    text.append(data.data(), data.size());
    return true;
  }
  std::error_code LastError() const override {
    return failFrom_ >= 0 && writes > failFrom_
               ? std::make_error_code(std::errc::no_space_on_device)
               : std::error_code{};
  }
  bool Close() override {
    closed = true;
    return true;
  }
  std::string text;
  int writes = 0;
  bool closed = false;

 private:
  int failFrom_;
};

}  // namespace korvan::testing
