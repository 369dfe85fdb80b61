// The one file layer: read-only positioned input, created output, existence
// and rename, each failure with its reason (the system's error code, or a
// FileError). Tests replace it to inject failures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "recording/file_error.hpp"

namespace korvan {

class InputFile {
 public:
  virtual ~InputFile() = default;
  // The length in bytes, taken when the file was opened.
  virtual std::int64_t size() const = 0;
  // Reads up to out.size() bytes at offset. Returns the count read (fewer only
  // at the end of the file), or -1 on failure.
  virtual std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) = 0;
  // Why the latest ReadAt returned -1; empty after one that did not, and
  // wherever the file cannot tell (files in memory, test doubles).
  virtual std::error_code LastError() const { return {}; }
  // Whether path names this very file, by any name or link: an export must
  // never rename, empty or write over the recording it reads.
  virtual bool IsSameFile(const std::filesystem::path& path) const {
    (void)path;
    return false;
  }
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes all of data; false when any of it could not be written.
  virtual bool Write(std::span<const char> data) = 0;
  // Closes the file; false when closing reported an error (data not stored).
  virtual bool Close() = 0;
  // Why the latest Write or Close returned false; empty after one that did
  // not, and wherever the file cannot tell.
  virtual std::error_code LastError() const { return {}; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a regular file for reading only, without ever waiting for a writer;
  // nullptr with the reason in `error` when it cannot be opened or is no
  // regular file (FileError::NotRegularFile: a FIFO, device, terminal, socket).
  virtual std::unique_ptr<InputFile> OpenRead(const std::filesystem::path& path,
                                              std::error_code& error) = 0;
  // Creates or empties a file for writing; a device, FIFO or terminal, or the
  // file a link names, is opened and written as it is. nullptr with the reason
  // in `error` when that fails.
  virtual std::unique_ptr<OutputFile> Create(const std::filesystem::path& path,
                                             std::error_code& error) = 0;
  // Whether anything exists by this name (a link counts, even a broken one).
  virtual bool Exists(const std::filesystem::path& path) = 0;
  // Whether the name itself is a regular file: not a link, device, FIFO,
  // terminal or folder. Only such a file is ever renamed to its backup.
  virtual bool IsRegularFile(const std::filesystem::path& path) = 0;
  // false with the reason in `error` when the rename failed.
  virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::error_code& error) = 0;
};

// The real file system.
FileSystem& LocalFileSystem();
// Standard output as an output file (never closed by Close()).
std::unique_ptr<OutputFile> StandardOutput();

// A recording held in memory.
class MemoryInput final : public InputFile {
 public:
  explicit MemoryInput(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  explicit MemoryInput(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override;
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Output collected in memory.
class MemoryOutput final : public OutputFile {
 public:
  bool Write(std::span<const char> data) override {
    text_.append(data.data(), data.size());
    return true;
  }
  bool Close() override { return true; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace korvan
