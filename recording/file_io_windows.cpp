// The file layer over the Windows file API, for the Windows build: wide-character
// paths, positioned reads, and the identity of a file by volume and file index.
#include "recording/file_io.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <optional>

namespace korvan {

namespace {

// The most one ReadFile or WriteFile call is asked for (their counts are 32-bit).
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

// A handle closed with the object that holds it.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() {
    if (valid()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  HANDLE release() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE h_;
};

// A file's identity: the volume it lies on and its index there. Two names, a
// hard link or a symbolic link, of one file give the same identity.
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(h, &info) == 0) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

class WindowsInput final : public InputFile {
 public:
  WindowsInput(HANDLE h, std::int64_t size, FileIdentity identity)
      : handle_(h), size_(size), identity_(identity) {}

  std::int64_t size() const override { return size_; }

  bool IsSameFile(const std::filesystem::path& path) const override {
    // Opened for no access at all, only to learn the identity: this never
    // conflicts with anyone's sharing, ours included. Links are followed.
    const Handle other(::CreateFileW(path.c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!other.valid()) return false;
    const auto identity = IdentityOf(other.get());
    return identity && *identity == identity_;
  }

  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    if (offset < 0) return -1;
    std::size_t done = 0;
    while (done < out.size()) {
      const auto at = static_cast<std::uint64_t>(offset) + done;
      OVERLAPPED position{};
      position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFU);
      position.OffsetHigh = static_cast<DWORD>(at >> 32);
      const auto asked = static_cast<DWORD>(std::min(out.size() - done, kLargestTransfer));
      DWORD got = 0;
      // A handle opened without FILE_FLAG_OVERLAPPED reads synchronously at the
      // position given, which is what makes this a positioned read.
      if (::ReadFile(handle_.get(), out.data() + done, asked, &got, &position) == 0) {
        if (::GetLastError() == ERROR_HANDLE_EOF) break;
        return -1;
      }
      if (got == 0) break;  // end of file
      done += got;
    }
    return static_cast<std::int64_t>(done);
  }

 private:
  Handle handle_;
  std::int64_t size_;
  FileIdentity identity_;
};

class WindowsOutput final : public OutputFile {
 public:
  WindowsOutput(HANDLE h, bool owned) : handle_(h), owned_(owned) {}
  ~WindowsOutput() override {
    if (!owned_) handle_.release();
  }
  WindowsOutput(const WindowsOutput&) = delete;
  WindowsOutput& operator=(const WindowsOutput&) = delete;

  bool Write(std::span<const char> data) override {
    if (!handle_.valid()) return false;
    std::size_t done = 0;
    while (done < data.size()) {
      const auto asked = static_cast<DWORD>(std::min(data.size() - done, kLargestTransfer));
      DWORD written = 0;
      if (::WriteFile(handle_.get(), data.data() + done, asked, &written, nullptr) == 0) {
        return false;
      }
      if (written == 0) return false;
      done += written;
    }
    return true;
  }

  bool Close() override {
    if (!handle_.valid()) return true;
    Handle h(handle_.release());
    if (!owned_) {
      h.release();
      return true;
    }
    // A full disk or a lost network share can show only when the data is
    // written back: wait for that, so that success means the CSV is stored.
    // Only files on a disk are flushed: on a pipe the flush would wait for its
    // reader, and a device such as NUL has nothing to write back.
    const bool flushed =
        ::GetFileType(h.get()) != FILE_TYPE_DISK || ::FlushFileBuffers(h.get()) != 0;
    return ::CloseHandle(h.release()) != 0 && flushed;
  }

 private:
  Handle handle_;
  bool owned_;
};

class WindowsFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(const std::filesystem::path& path) override {
    // Others may read the recording while it is open; nobody may write,
    // rename or delete it until it is closed, so that the offsets the scan
    // found stay true for the export.
    Handle h(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return nullptr;
    // Only a file on a disk: a device name such as CON or NUL opens too.
    if (::GetFileType(h.get()) != FILE_TYPE_DISK) return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    if (::GetFileInformationByHandle(h.get(), &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        ::GetFileSizeEx(h.get(), &size) == 0) {
      return nullptr;
    }
    const FileIdentity identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return std::make_unique<WindowsInput>(h.release(), size.QuadPart, identity);
  }

  std::unique_ptr<OutputFile> Create(const std::filesystem::path& path) override {
    // Others may read the CSV while it is written, as on Linux; nobody may
    // write into it at the same time.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<WindowsOutput>(h, true);
  }

  bool Exists(const std::filesystem::path& path) override {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // Without MOVEFILE_REPLACE_EXISTING: a file already named `to` is never
    // replaced, and the rename fails instead.
    return ::MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
  }
};

}  // namespace

FileSystem& LocalFileSystem() {
  static WindowsFileSystem fs;
  return fs;
}

std::unique_ptr<OutputFile> StandardOutput() {
  return std::make_unique<WindowsOutput>(::GetStdHandle(STD_OUTPUT_HANDLE), false);
}

}  // namespace korvan
