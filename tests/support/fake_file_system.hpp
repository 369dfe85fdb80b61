// The real file system with chosen steps of the save flow made to fail, each
// with a reason of its own: the rename to the backup, the create (of every
// file, or of one name), the writes from one on, and the close.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "recording/file_io.hpp"

namespace korvan::testing {

// An output whose writes fail from the `failFrom`-th on (never when negative)
// and whose close can fail after the data went out.
class FaultyFileOutput final : public OutputFile {
 public:
  FaultyFileOutput(std::unique_ptr<OutputFile> inner, int failFrom, bool failClose)
      : inner_(std::move(inner)), failFrom_(failFrom), failClose_(failClose) {}
  bool Write(std::span<const char> data) override {
    if (failFrom_ >= 0 && writes_++ >= failFrom_) {
      error_ = std::make_error_code(std::errc::no_space_on_device);
      return false;
    }
    error_.clear();
    return inner_->Write(data);
  }
  bool Close() override {
    error_.clear();
    if (!inner_->Close()) return false;
    if (failClose_) error_ = std::make_error_code(std::errc::io_error);
    return !failClose_;
  }
  std::error_code LastError() const override { return error_ ? error_ : inner_->LastError(); }

 private:
  std::unique_ptr<OutputFile> inner_;
  int failFrom_;
  bool failClose_;
  int writes_ = 0;
  std::error_code error_;
};

class FakeFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(const std::filesystem::path& p,
                                      std::error_code& error) override {
    return LocalFileSystem().OpenRead(p, error);
  }
  std::unique_ptr<OutputFile> Create(const std::filesystem::path& p,
                                     std::error_code& error) override {
    ++creates;
    if (failCreate || (!refusedName.empty() && p.filename() == refusedName)) {
      error = std::make_error_code(std::errc::permission_denied);
      return nullptr;
    }
    auto out = LocalFileSystem().Create(p, error);
    if (out == nullptr || (failWriteFrom < 0 && !failClose)) return out;
    return std::make_unique<FaultyFileOutput>(std::move(out), failWriteFrom, failClose);
  }
  bool Exists(const std::filesystem::path& p) override { return LocalFileSystem().Exists(p); }
  bool IsRegularFile(const std::filesystem::path& p) override {
    return LocalFileSystem().IsRegularFile(p);
  }
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
              std::error_code& error) override {
    ++renames;
    if (failRename) {
      error = std::make_error_code(std::errc::read_only_file_system);
      return false;
    }
    return LocalFileSystem().Rename(from, to, error);
  }

  bool failRename = false;  // EROFS
  bool failCreate = false;  // EACCES, for every file
  std::string refusedName;  // EACCES, for the file of this name only
  int failWriteFrom = -1;   // ENOSPC from this write on (counted from 0)
  bool failClose = false;   // EIO, once the data went out
  int creates = 0;
  int renames = 0;
};

}  // namespace korvan::testing
