#include "recording/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace korvan {

namespace {

std::error_code LastSystemError() {
  return {errno, std::system_category()};
}

class PosixInput final : public InputFile {
 public:
  PosixInput(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  ~PosixInput() override { ::close(fd_); }
  PosixInput(const PosixInput&) = delete;
  PosixInput& operator=(const PosixInput&) = delete;

  std::int64_t size() const override { return size_; }

  bool IsSameFile(const std::filesystem::path& path) const override {
    struct stat self {};
    struct stat other {};
    return ::fstat(fd_, &self) == 0 && ::stat(path.c_str(), &other) == 0 &&
           self.st_dev == other.st_dev && self.st_ino == other.st_ino;
  }

  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    error_.clear();
    if (offset < 0) {
      error_ = std::make_error_code(std::errc::invalid_argument);
      return -1;
    }
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset) + static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        error_ = LastSystemError();
        return -1;
      }
      if (n == 0) break;  // end of file
      done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
  }

  std::error_code LastError() const override { return error_; }

 private:
  int fd_;
  std::int64_t size_;
  std::error_code error_;
};

class PosixOutput final : public OutputFile {
 public:
  explicit PosixOutput(int fd, bool owned = true) : fd_(fd), owned_(owned) {}
  ~PosixOutput() override {
    if (fd_ >= 0 && owned_) ::close(fd_);
  }
  PosixOutput(const PosixOutput&) = delete;
  PosixOutput& operator=(const PosixOutput&) = delete;

  bool Write(std::span<const char> data) override {
    error_.clear();
    if (fd_ < 0) {
      error_ = std::make_error_code(std::errc::bad_file_descriptor);
      return false;
    }
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        error_ = LastSystemError();
        return false;
      }
      if (n == 0) {
        error_ = std::make_error_code(std::errc::io_error);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool Close() override {
    error_.clear();
    if (fd_ < 0) return true;
    const int fd = fd_;
    fd_ = -1;
    if (!owned_) return true;
    // A full disk or a lost network share can show only when the data is
    // written back: wait for that, so that success means the CSV is stored. A
    // pipe, FIFO or device has nothing to write back (EINVAL).
    if (::fdatasync(fd) != 0 && errno != EINVAL) error_ = LastSystemError();
    if (::close(fd) != 0 && !error_) error_ = LastSystemError();
    return !error_;
  }

  std::error_code LastError() const override { return error_; }

 private:
  int fd_;
  bool owned_;
  std::error_code error_;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(const std::filesystem::path& path,
                                      std::error_code& error) override {
    error.clear();
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      error = LastSystemError();
      return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      error = LastSystemError();
    } else if (S_ISDIR(st.st_mode)) {
      error = std::make_error_code(std::errc::is_a_directory);
    } else if (!S_ISREG(st.st_mode)) {
      error = FileError::NotRegularFile;
    } else if (const int flags = ::fcntl(fd, F_GETFL);
               flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      error = LastSystemError();
    }
    if (error) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixInput>(fd, static_cast<std::int64_t>(st.st_size));
  }

  std::unique_ptr<OutputFile> Create(const std::filesystem::path& path,
                                     std::error_code& error) override {
    error.clear();
    // O_TRUNC empties a regular file and is ignored by a FIFO, device or terminal.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = LastSystemError();
      return nullptr;
    }
    return std::make_unique<PosixOutput>(fd);
  }

  bool Exists(const std::filesystem::path& path) override {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
  }

  bool IsRegularFile(const std::filesystem::path& path) override {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
              std::error_code& error) override {
    error.clear();
    if (std::rename(from.c_str(), to.c_str()) != 0) error = LastSystemError();
    return !error;
  }
};

}  // namespace

FileSystem& LocalFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

std::unique_ptr<OutputFile> StandardOutput() {
  return std::make_unique<PosixOutput>(STDOUT_FILENO, false);
}

}  // namespace korvan
