// The file layer over the Windows file API, for the Windows build: wide-character
// paths, positioned reads, the identity of a file by volume and file index,
// scratch files put in place by ReplaceFileW or MoveFileExW, and each failure's
// reason as the system's error code (GetLastError).
#include "files/file_io.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "files/scratch_registry.hpp"

namespace korvan {

namespace {

constinit scratch::Registry<wchar_t> scratchFiles;

// The most one ReadFile or WriteFile call is asked for (their counts are 32-bit).
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

std::error_code LastSystemError() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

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
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// The identity of what a handle is open on: a file on a disk only.
std::optional<FileIdentity> IdentityOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(h) != FILE_TYPE_DISK || ::GetFileInformationByHandle(h, &info) == 0) {
    return std::nullopt;
  }
  return IdentityOf(info);
}

// Six characters that make a scratch file's name its own: from the process,
// the clock and a count, so that no two tries of any process repeat.
std::wstring UniqueSuffix() {
  static std::atomic<std::uint64_t> count{0};
  constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15U;
  const auto process = static_cast<std::uint64_t>(::GetCurrentProcessId());
  const auto clock =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::uint64_t x = (process * kSpread) ^ clock ^ ((count++ + 1) * kSpread * kSpread);
  x ^= x >> 31;
  x *= std::uint64_t{0x94D049BB133111EBU};
  x ^= x >> 29;
  constexpr std::wstring_view kDigits = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::wstring text(6, L'0');
  for (wchar_t& c : text) {
    c = kDigits[x % kDigits.size()];
    x /= kDigits.size();
  }
  return text;
}

// Removes a folder's files and the folder. On Windows the console's control
// handler runs on a thread of its own, where the file API may be used as
// anywhere.
void RemoveFolderAtOnce(const wchar_t* folder) noexcept {
  const std::wstring base(folder);
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((base + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::DeleteFileW((base + L"\\" + found.cFileName).c_str());
      }
    } while (::FindNextFileW(search, &found) != 0);
    ::FindClose(search);
  }
  ::RemoveDirectoryW(folder);
}

// What a name stands for, learnt through a handle opened for no access at all:
// that never conflicts with anyone's sharing, ours included.
struct NameInfo {
  BY_HANDLE_FILE_INFORMATION info{};
  DWORD type = FILE_TYPE_UNKNOWN;  // FILE_TYPE_DISK for a file or folder on a disk
  bool symbolicLink = false;       // the name itself is a symbolic link (links kept)
};

enum class Links { Follow, Keep };

std::optional<NameInfo> Inspect(const std::filesystem::path& path, Links links) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // folders open too
  if (links == Links::Keep) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  const Handle h(::CreateFileW(path.c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, flags, nullptr));
  if (!h.valid()) return std::nullopt;
  NameInfo name;
  name.type = ::GetFileType(h.get());
  // A device has no file information.
  if (name.type == FILE_TYPE_DISK && ::GetFileInformationByHandle(h.get(), &name.info) == 0) {
    return std::nullopt;
  }
  // Of the reparse points only a symbolic link is a link: a file that OneDrive
  // keeps, one deduplicated or compressed by the system is a reparse point too.
  if ((name.info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    name.symbolicLink =
        ::GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof tag) != 0 &&
        tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
  }
  return name;
}

class WindowsInput final : public InputFile {
 public:
  WindowsInput(HANDLE h, std::int64_t size, FileIdentity identity)
      : handle_(h), size_(size), identity_(identity) {}

  std::int64_t size() const override { return size_; }

  bool IsSameFile(const std::filesystem::path& path) const override {
    const auto other = Inspect(path, Links::Follow);
    return other && other->type == FILE_TYPE_DISK && IdentityOf(other->info) == identity_;
  }

  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    error_.clear();
    if (offset < 0) {
      error_ = std::make_error_code(std::errc::invalid_argument);
      return -1;
    }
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
        error_ = LastSystemError();
        return -1;
      }
      if (got == 0) break;  // end of file
      done += got;
    }
    return static_cast<std::int64_t>(done);
  }

  std::error_code LastError() const override { return error_; }
  std::optional<FileIdentity> Identity() const override { return identity_; }

 private:
  Handle handle_;
  std::int64_t size_;
  FileIdentity identity_;
  std::error_code error_;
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
    error_.clear();
    if (!handle_.valid()) {
      error_ = std::make_error_code(std::errc::bad_file_descriptor);
      return false;
    }
    std::size_t done = 0;
    while (done < data.size()) {
      const auto asked = static_cast<DWORD>(std::min(data.size() - done, kLargestTransfer));
      DWORD written = 0;
      if (::WriteFile(handle_.get(), data.data() + done, asked, &written, nullptr) == 0) {
        error_ = LastSystemError();
        return false;
      }
      if (written == 0) {
        error_ = std::make_error_code(std::errc::io_error);
        return false;
      }
      done += written;
    }
    return true;
  }

  bool Close() override {
    error_.clear();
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
    if (::GetFileType(h.get()) == FILE_TYPE_DISK && ::FlushFileBuffers(h.get()) == 0) {
      error_ = LastSystemError();
    }
    if (::CloseHandle(h.release()) == 0 && !error_) error_ = LastSystemError();
    return !error_;
  }

  std::error_code LastError() const override { return error_; }
  std::optional<FileIdentity> Identity() const override {
    if (!handle_.valid()) return std::nullopt;
    return IdentityOf(handle_.get());
  }

 private:
  Handle handle_;
  bool owned_;
  std::error_code error_;
};

class WindowsFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(const std::filesystem::path& path,
                                      std::error_code& error) override {
    error.clear();
    // Others may read the recording while it is open; nobody may write,
    // rename or delete it until it is closed, so that the offsets the scan
    // found stay true for the export.
    Handle h(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) {
      error = LastSystemError();
      // A folder cannot be opened this way at all; say what it is, as on Linux.
      const DWORD attributes = ::GetFileAttributesW(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = std::make_error_code(std::errc::is_a_directory);
      }
      return nullptr;
    }
    // Only a file on a disk: a device (NUL, CON, COM1), a pipe or a console opens too.
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    if (::GetFileType(h.get()) != FILE_TYPE_DISK) {
      error = FileError::NotRegularFile;
    } else if (::GetFileInformationByHandle(h.get(), &info) == 0 ||
               ::GetFileSizeEx(h.get(), &size) == 0) {
      error = LastSystemError();
    }
    if (error) return nullptr;
    return std::make_unique<WindowsInput>(h.release(), size.QuadPart, IdentityOf(info));
  }

  std::unique_ptr<OutputFile> Create(const std::filesystem::path& path,
                                     std::error_code& error) override {
    error.clear();
    // A regular file (or one a link names) is created or emptied; a device is
    // opened as it is, as a console wants to be.
    const auto existing = Inspect(path, Links::Follow);
    const DWORD disposition =
        existing && existing->type != FILE_TYPE_DISK ? OPEN_EXISTING : CREATE_ALWAYS;
    // Others may read the CSV while it is written, as on Linux; nobody may
    // write into it at the same time.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      error = LastSystemError();
      return nullptr;
    }
    return std::make_unique<WindowsOutput>(h, true);
  }

  bool Exists(const std::filesystem::path& path) override {
    // The attributes of the name itself: a link counts, even a broken one.
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  bool IsRegularFile(const std::filesystem::path& path) override {
    const auto name = Inspect(path, Links::Keep);
    return name && name->type == FILE_TYPE_DISK && !name->symbolicLink &&
           (name->info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  OutputPlace PlaceOf(const std::filesystem::path& name) override {
    OutputPlace place;
    place.written = name;
    const auto self = Inspect(name, Links::Keep);
    if (!self) return place;  // nothing there (yet)
    place.link = self->symbolicLink;
    if (place.link) {
      // Followed to the file its links name at last, by the name Windows
      // gives that file; a link to nothing is written through as it is.
      const Handle h(::CreateFileW(name.c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      std::wstring target(32768, L'\0');
      const DWORD n = h.valid() ? ::GetFinalPathNameByHandleW(h.get(), target.data(),
                                                              static_cast<DWORD>(target.size()), 0)
                                : 0;
      if (n == 0 || n >= target.size()) {
        place.kind = OutputPlace::Kind::Other;
        return place;
      }
      target.resize(n);
      place.written = target;
    }
    const auto followed = Inspect(place.written, Links::Follow);
    if (!followed) return place;
    place.kind = followed->type != FILE_TYPE_DISK ? OutputPlace::Kind::Other
                 : (followed->info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                     ? OutputPlace::Kind::Folder
                     : OutputPlace::Kind::Regular;
    return place;
  }

  std::unique_ptr<OutputFile> CreateScratch(const std::filesystem::path& final,
                                            std::filesystem::path& scratch,
                                            std::error_code& error) override {
    error.clear();
    // "NAME.part-XXXXXX", as on Linux. Others may read it, and delete it:
    // a console's close removes it while it is still open.
    constexpr std::size_t kLongestName = 255;
    constexpr std::wstring_view kEnding = L".part-";
    std::wstring base = final.filename().wstring();
    base.resize(std::min(base.size(), kLongestName - kEnding.size() - 6));
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
      std::wstring name = base;
      name.append(kEnding);
      name.append(UniqueSuffix());
      scratch = final.parent_path() / name;
      const HANDLE h =
          ::CreateFileW(scratch.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        scratchFiles.Note(scratch, false);
        return std::make_unique<WindowsOutput>(h, true);
      }
      if (::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    error = LastSystemError();
    scratch.clear();
    return nullptr;
  }

  bool PutInPlace(const std::filesystem::path& scratch, const std::filesystem::path& final,
                  const std::filesystem::path& backup, Placed& placed,
                  std::error_code& error) override {
    error.clear();
    // A name that is free takes the new file, and only while it is free
    // (MoveFileExW without MOVEFILE_REPLACE_EXISTING): a file another save put
    // there meanwhile is never replaced without its backup.
    if (!backup.empty() &&
        ::MoveFileExW(scratch.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
      scratchFiles.Forget(scratchFiles.Find(scratch));
      placed = Placed::NewFile;
      return true;
    }
    // ReplaceFileW keeps the old file as the backup and gives the new one its
    // name in one call; a backup there by now stays, and the file is replaced.
    const bool replaces = Exists(final);
    const bool keep = !backup.empty() && replaces && !Exists(backup);
    if (keep) {
      if (::ReplaceFileW(final.c_str(), scratch.c_str(), backup.c_str(),
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) == 0) {
        const DWORD failure = ::GetLastError();
        error = {static_cast<int>(failure), std::system_category()};
        // The old file went to its backup and the new one could not follow:
        // the old one comes back.
        if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
          ::MoveFileExW(backup.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH);
        }
        return false;
      }
    } else if (::MoveFileExW(scratch.c_str(), final.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
      error = LastSystemError();
      return false;
    }
    scratchFiles.Forget(scratchFiles.Find(scratch));
    placed = keep ? Placed::Backup : replaces ? Placed::Overwritten : Placed::NewFile;
    return true;
  }

  void RemoveScratch(const std::filesystem::path& scratch) override {
    ::DeleteFileW(scratch.c_str());
    scratchFiles.Forget(scratchFiles.Find(scratch));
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

void RemoveScratchAtOnce() noexcept {
  scratchFiles.RemoveAll([](const wchar_t* path, bool folder) {
    if (folder) {
      RemoveFolderAtOnce(path);
    } else {
      ::DeleteFileW(path);
    }
  });
}

ScratchNote::ScratchNote(const std::filesystem::path& path, Kind kind)
    : slot_(scratchFiles.Note(path, kind == Kind::Folder)) {}

ScratchNote::~ScratchNote() {
  scratchFiles.Forget(slot_);
}

// A console's writes are not interrupted the way a signal interrupts them on
// Linux: there is nothing to ask.
void SetStopCheck(bool (*)()) {}

}  // namespace korvan
