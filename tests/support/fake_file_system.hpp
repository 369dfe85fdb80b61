// The real file system with chosen steps of the save flow made to fail, each
// with a reason of its own: the create (of every file, or of one name; a
// scratch file counts as its final name's), the writes from one on, the close
// and the putting in place; and hooks that run as an output is closed (a stop
// that comes while it is stored, say) and just before a scratch file is put
// in place (another save's, say).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "files/file_io.hpp"

namespace korvan::testing {

// An output whose writes fail from the `failFrom`-th on (never when negative)
// and whose close can fail after the data went out, or run `whileClosed`.
class FaultyFileOutput final : public OutputFile {
 public:
  FaultyFileOutput(std::unique_ptr<OutputFile> inner, int failFrom, bool failClose,
                   std::function<void()> whileClosed = {})
      : inner_(std::move(inner)),
        failFrom_(failFrom),
        failClose_(failClose),
        whileClosed_(std::move(whileClosed)) {}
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
    if (whileClosed_) whileClosed_();
    if (!inner_->Close()) return false;
    if (failClose_) error_ = std::make_error_code(std::errc::io_error);
    return !failClose_;
  }
  std::error_code LastError() const override { return error_ ? error_ : inner_->LastError(); }

 private:
  std::unique_ptr<OutputFile> inner_;
  int failFrom_;
  bool failClose_;
  std::function<void()> whileClosed_;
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
    if (Refused(p, error)) return nullptr;
    return Spoilt(LocalFileSystem().Create(p, error));
  }
  bool Exists(const std::filesystem::path& p) override { return LocalFileSystem().Exists(p); }
  bool IsRegularFile(const std::filesystem::path& p) override {
    return LocalFileSystem().IsRegularFile(p);
  }
  OutputPlace PlaceOf(const std::filesystem::path& name) override {
    return LocalFileSystem().PlaceOf(name);
  }
  std::unique_ptr<OutputFile> CreateScratch(const std::filesystem::path& final,
                                            std::filesystem::path& scratch,
                                            std::error_code& error) override {
    ++creates;
    if (Refused(final, error)) return nullptr;
    return Spoilt(LocalFileSystem().CreateScratch(final, scratch, error));
  }
  bool PutInPlace(const std::filesystem::path& scratch, const std::filesystem::path& final,
                  const std::filesystem::path& backup, Placed& placed,
                  std::error_code& error) override {
    ++putsInPlace;
    if (beforePutInPlace) beforePutInPlace(final);
    if (failPutInPlace) {
      error = std::make_error_code(std::errc::read_only_file_system);
      return false;
    }
    return LocalFileSystem().PutInPlace(scratch, final, backup, placed, error);
  }
  void RemoveScratch(const std::filesystem::path& scratch) override {
    ++scratchRemoved;
    LocalFileSystem().RemoveScratch(scratch);
  }

  bool failCreate = false;            // EACCES, for every file
  std::string refusedName;            // EACCES, for the file of this name only
  int failWriteFrom = -1;             // ENOSPC from this write on (counted from 0)
  bool failClose = false;             // EIO, once the data went out
  bool failPutInPlace = false;        // EROFS
  std::function<void()> whileClosed;  // as every output is closed
  std::function<void(const std::filesystem::path& final)> beforePutInPlace;
  int creates = 0;
  int putsInPlace = 0;
  int scratchRemoved = 0;

 private:
  bool Refused(const std::filesystem::path& p, std::error_code& error) const {
    if (!failCreate && (refusedName.empty() || p.filename() != refusedName)) return false;
    error = std::make_error_code(std::errc::permission_denied);
    return true;
  }
  std::unique_ptr<OutputFile> Spoilt(std::unique_ptr<OutputFile> out) const {
    if (out == nullptr || (failWriteFrom < 0 && !failClose && !whileClosed)) return out;
    return std::make_unique<FaultyFileOutput>(std::move(out), failWriteFrom, failClose,
                                              whileClosed);
  }
};

}  // namespace korvan::testing
