// The real file system with its rename, create, writes or close made to fail.
#pragma once

#include <filesystem>
#include <memory>
#include <span>

#include "recording/file_io.hpp"

namespace korvan::testing {

// An output whose writes fail from the `failFrom`-th on (never when negative)
// and whose close can fail after the data went out.
class FaultyFileOutput final : public OutputFile {
 public:
  FaultyFileOutput(std::unique_ptr<OutputFile> inner, int failFrom, bool failClose)
      : inner_(std::move(inner)), failFrom_(failFrom), failClose_(failClose) {}
  bool Write(std::span<const char> data) override {
    if (failFrom_ >= 0 && writes_++ >= failFrom_) return false;
    return inner_->Write(data);
  }
  bool Close() override { return inner_->Close() && !failClose_; }

 private:
  std::unique_ptr<OutputFile> inner_;
  int failFrom_;
  bool failClose_;
  int writes_ = 0;
};

class FaultyFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(const std::filesystem::path& p) override {
    return LocalFileSystem().OpenRead(p);
  }
  std::unique_ptr<OutputFile> Create(const std::filesystem::path& p) override {
    ++creates;
    if (failCreate) return nullptr;
    auto out = LocalFileSystem().Create(p);
    if (out == nullptr || (failWriteFrom < 0 && !failClose)) return out;
    return std::make_unique<FaultyFileOutput>(std::move(out), failWriteFrom, failClose);
  }
  bool Exists(const std::filesystem::path& p) override { return LocalFileSystem().Exists(p); }
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    ++renames;
    return !failRename && LocalFileSystem().Rename(from, to);
  }

  bool failRename = false;
  bool failCreate = false;
  bool failClose = false;
  int failWriteFrom = -1;
  int creates = 0;
  int renames = 0;
};

}  // namespace korvan::testing
