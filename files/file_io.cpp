#include "files/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "files/scratch_registry.hpp"

namespace korvan {

namespace {

std::error_code LastSystemError() {
  return {errno, std::system_category()};
}

constinit scratch::Registry<char> scratchFiles;
constinit std::atomic<bool (*)()> stopCheck{nullptr};

// Whether a call that a signal interrupted is to give up rather than be made
// again: the program is stopping.
bool StopAsked() {
  const auto check = stopCheck.load();
  return check != nullptr && check();
}

std::optional<FileIdentity> IdentityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The folder a file lies in, as a name to open.
std::filesystem::path FolderOf(const std::filesystem::path& file) {
  const auto folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Stores a folder's names (after a rename in it). A file system that cannot
// (EINVAL) has nothing to store; any other failure changes nothing either:
// the names have changed already.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Six characters that make a scratch file's name its own: from the process,
// the clock and a count, so that no two tries of any process repeat.
std::string UniqueSuffix() {
  static std::atomic<std::uint64_t> count{0};
  constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15U;
  const auto process = static_cast<std::uint64_t>(::getpid());
  const auto clock =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::uint64_t x = (process * kSpread) ^ clock ^ ((count++ + 1) * kSpread * kSpread);
  x ^= x >> 31;
  x *= std::uint64_t{0x94D049BB133111EBU};
  x ^= x >> 29;
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text(6, '0');
  for (char& c : text) {
    c = kDigits[x % kDigits.size()];
    x /= kDigits.size();
  }
  return text;
}

// Removes a folder's files and the folder, with nothing but system calls, for
// a signal handler: getdents64 reads the names without an allocation.
void RemoveFolderAtOnce(const char* folder) noexcept {
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buffer[4096];
    for (;;) {
      const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        struct Entry {  // struct linux_dirent64
          std::uint64_t ino;
          std::int64_t off;
          unsigned short reclen;
          unsigned char type;
          char name[1];
        };
        const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
        const char* name = buffer + at + offsetof(Entry, name);
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(fd, name, 0);
        at += entry->reclen;
      }
    }
    ::close(fd);
  }
  ::rmdir(folder);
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
  std::optional<FileIdentity> Identity() const override { return IdentityOf(fd_); }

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
        // A pipe or FIFO whose reader does not read holds the write until a
        // signal comes: a stop ends the wait, unless part of the data went
        // out already (the rest follows, so that no line is cut).
        if (errno == EINTR && (done > 0 || !StopAsked())) continue;
        error_ = errno == EINTR ? std::make_error_code(std::errc::interrupted) : LastSystemError();
        return false;
      }
      if (n == 0) {
        error_ = std::make_error_code(std::errc::io_error);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    StartWriteBack(data.size());
    return true;
  }

  bool Close() override {
    error_.clear();
    if (fd_ < 0) return true;
    const int fd = fd_;
    fd_ = -1;
    if (!owned_) return true;
    // A full disk or a lost network share can show only when the data is
    // written back: wait for that, so that success means the output is
    // stored (before a scratch file takes its final name). A pipe, FIFO or
    // device has nothing to write back (EINVAL).
    if (::fsync(fd) != 0 && errno != EINVAL) error_ = LastSystemError();
    if (::close(fd) != 0 && !error_) error_ = LastSystemError();
    return !error_;
  }

  std::error_code LastError() const override { return error_; }
  std::optional<FileIdentity> Identity() const override {
    if (fd_ < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
  }

 private:
  // The data of a file that Close stores is sent to the disk while the rest is
  // still being made, a few MiB at a time, so that Close waits for the last
  // piece alone rather than for the whole file. Only started, never waited
  // for; a file that cannot (a pipe, a device) is left to Close.
  void StartWriteBack(std::size_t written) {
    if (!owned_ || !writeBack_) return;
    written_ += written;
    constexpr std::uint64_t kPiece = std::uint64_t{8} << 20;
    if (written_ - sent_ < kPiece) return;
    const auto from = static_cast<off_t>(sent_);
    const auto length = static_cast<off_t>(written_ - sent_);
    if (::sync_file_range(fd_, from, length, SYNC_FILE_RANGE_WRITE) != 0) writeBack_ = false;
    sent_ = written_;
  }

  int fd_;
  bool owned_;
  bool writeBack_ = true;
  std::uint64_t written_ = 0;  // bytes written so far
  std::uint64_t sent_ = 0;     // of which sent to the disk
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
    // O_TRUNC empties a regular file and is ignored by a FIFO, device or
    // terminal. A FIFO opens once it has a reader: a stop ends the wait.
    int fd = -1;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR && !StopAsked());
    if (fd < 0) {
      error = errno == EINTR ? std::make_error_code(std::errc::interrupted) : LastSystemError();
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

  OutputPlace PlaceOf(const std::filesystem::path& name) override {
    OutputPlace place;
    place.written = name;
    struct stat st {};
    // A link's target may be a link again: followed as the system follows
    // them, to the last, each relative one from its own link's folder.
    constexpr int kMostLinks = 40;
    for (int links = 0;; ++links) {
      if (::lstat(place.written.c_str(), &st) != 0) return place;  // nothing there (yet)
      if (!S_ISLNK(st.st_mode)) break;
      std::error_code ec;
      const std::filesystem::path target = std::filesystem::read_symlink(place.written, ec);
      if (ec || links == kMostLinks) {
        // A loop of links: writing through it fails with the system's reason.
        place.kind = OutputPlace::Kind::Other;
        return place;
      }
      place.link = true;
      place.written = target.is_absolute() ? target : place.written.parent_path() / target;
    }
    place.kind = S_ISREG(st.st_mode)   ? OutputPlace::Kind::Regular
                 : S_ISDIR(st.st_mode) ? OutputPlace::Kind::Folder
                                       : OutputPlace::Kind::Other;
    return place;
  }

  std::unique_ptr<OutputFile> CreateScratch(const std::filesystem::path& final,
                                            std::filesystem::path& scratch,
                                            std::error_code& error) override {
    error.clear();
    // "NAME.part-XXXXXX": seen in the folder for what it is, and picked up by
    // no glob of the formats' own endings (*.csv, *.xlsx). A long name is cut
    // to leave room for the ending within a name's longest.
    constexpr std::size_t kLongestName = 255;
    constexpr std::string_view kEnding = ".part-";
    std::string base = final.filename().string();
    base.resize(std::min(base.size(), kLongestName - kEnding.size() - 6));
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
      scratch = final.parent_path() / (base + std::string(kEnding) + UniqueSuffix());
      const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        scratchFiles.Note(scratch, false);
        return std::make_unique<PosixOutput>(fd);
      }
      if (errno != EEXIST) break;
    }
    error = LastSystemError();
    scratch.clear();
    return nullptr;
  }

  bool PutInPlace(const std::filesystem::path& scratch, const std::filesystem::path& final,
                  const std::filesystem::path& backup, Placed& placed,
                  std::error_code& error) override {
    error.clear();
    // A name that is free takes the new file as a second name, and only while
    // it is free: a file another save put there meanwhile is never replaced
    // without its backup.
    if (!backup.empty() && ::link(scratch.c_str(), final.c_str()) == 0) {
      ::unlink(scratch.c_str());
      scratchFiles.Forget(scratchFiles.Find(scratch));
      SyncFolder(FolderOf(final));
      placed = Placed::NewFile;
      return true;
    }
    // The old file gets its backup's name as a second name: it stays under
    // its own until the rename replaces it, so that the final name never
    // lacks a whole file. A backup there by now stays; an old file gone by
    // now has nothing to keep. Where the file system has no hard links, the
    // old file is renamed to its backup, and for a moment the name is free.
    bool linked = false;
    bool moved = false;
    struct stat there {};
    bool replaces = ::lstat(final.c_str(), &there) == 0;
    if (!backup.empty() && ::link(final.c_str(), backup.c_str()) == 0) {
      linked = true;
    } else if (!backup.empty() && errno == ENOENT) {
      replaces = false;  // gone by now
    } else if (!backup.empty() && errno != EEXIST) {
      struct stat st {};
      if (::lstat(final.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::lstat(backup.c_str(), &st) != 0) {
        if (std::rename(final.c_str(), backup.c_str()) != 0) {
          error = LastSystemError();
          return false;
        }
        moved = true;
      }
    }
    if (std::rename(scratch.c_str(), final.c_str()) != 0) {
      error = LastSystemError();
      if (linked) ::unlink(backup.c_str());
      if (moved) std::rename(backup.c_str(), final.c_str());
      return false;
    }
    scratchFiles.Forget(scratchFiles.Find(scratch));
    SyncFolder(FolderOf(final));
    placed = linked || moved ? Placed::Backup : replaces ? Placed::Overwritten : Placed::NewFile;
    return true;
  }

  void RemoveScratch(const std::filesystem::path& scratch) override {
    ::unlink(scratch.c_str());
    scratchFiles.Forget(scratchFiles.Find(scratch));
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

void RemoveScratchAtOnce() noexcept {
  scratchFiles.RemoveAll([](const char* path, bool folder) {
    if (folder) {
      RemoveFolderAtOnce(path);
    } else {
      ::unlink(path);
    }
  });
}

ScratchNote::ScratchNote(const std::filesystem::path& path, Kind kind)
    : slot_(scratchFiles.Note(path, kind == Kind::Folder)) {}

ScratchNote::~ScratchNote() {
  scratchFiles.Forget(slot_);
}

void SetStopCheck(bool (*stopRequested)()) {
  stopCheck.store(stopRequested);
}

}  // namespace korvan
