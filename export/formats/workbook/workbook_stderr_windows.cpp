// CaughtStderr on Windows. The C runtime's stderr is no variable to replace,
// but its stream writes to the descriptor the stream holds: for the while, it
// holds one of a file of the temporary folder instead of 2, switched under
// the stream's lock. Descriptor 2 and the process's standard error handle stay
// as they are, so nothing written to them otherwise (the console's own output)
// is caught. The file is the process's own, opened once to be deleted on
// close, so that it goes with the process however that ends; what reached it
// is read back and the file emptied. Where it cannot be made, the null device
// takes its place: the library's lines still never show, and other lines
// written to the stream meanwhile are lost. The stream is the C runtime's
// (msvcrt.dll) FILE, whose fields are the DLL's fixed layout.
// Before any header: rand_s, random names from the system's generator.
#define _CRT_RAND_S

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "export/formats/workbook/workbook_calls.hpp"
#include "export/formats/workbook/workbook_scratch.hpp"

namespace korvan::xlsx {

namespace {

class Catcher {
 public:
  Catcher() {
    const std::filesystem::path folder = TemporaryFolder();
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      unsigned int random = 0;
      if (::rand_s(&random) != 0) break;
      wchar_t leaf[40];
      std::swprintf(leaf, sizeof leaf / sizeof leaf[0], L"korvan-messages-%08x.txt", random);
      fd_ = ::_wopen(
          (folder / leaf).c_str(),
          _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT | _O_TEMPORARY | _O_SHORT_LIVED,
          _S_IREAD | _S_IWRITE);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
      fd_ = ::_wopen(L"NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT);
      keeps_ = false;
    }
  }

  // Closed at the process's exit, so that the file is gone when it has ended
  // (the system closes what is left open a little later); left to the system
  // while another thread is in a scope.
  void Close() {
    const std::unique_lock lock(scopes_, std::try_to_lock);
    if (!lock.owns_lock() || fd_ < 0) return;
    ::_close(fd_);
    fd_ = -1;
  }

  std::mutex& scopes() { return scopes_; }

  // The stream onto the file; false where there is none.
  bool Begin() {
    if (fd_ < 0) return false;
    ::_lock_file(stderr);
    std::fflush(stderr);
    shown_ = stderr->_file;
    stderr->_file = fd_;
    ::_unlock_file(stderr);
    return true;
  }

  // The stream back on its descriptor; what reached the file meanwhile.
  std::string End() {
    ::_lock_file(stderr);
    std::fflush(stderr);
    stderr->_file = shown_;
    ::_unlock_file(stderr);
    if (!keeps_) return {};
    // Only the stream writes to the file: its position is how much it wrote.
    const __int64 written = ::_telli64(fd_);
    if (written <= 0) return {};
    std::string text(static_cast<std::size_t>(written), '\0');
    ::_lseeki64(fd_, 0, SEEK_SET);
    const int read = ::_read(fd_, text.data(), static_cast<unsigned int>(text.size()));
    text.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    ::_chsize(fd_, 0);
    ::_lseeki64(fd_, 0, SEEK_SET);
    return text;
  }

 private:
  std::mutex scopes_;  // one CaughtStderr at a time
  int fd_ = -1;
  bool keeps_ = true;  // a file, not the null device
  int shown_ = -1;     // the stream's own descriptor, while caught
};

Catcher& TheCatcher() {
  static Catcher* const catcher = [] {
    auto* made = new Catcher;  // lives as long as the process
    std::atexit([] { TheCatcher().Close(); });
    return made;
  }();
  return *catcher;
}

}  // namespace

CaughtStderr::CaughtStderr() : lock_(TheCatcher().scopes()) {
  caught_ = TheCatcher().Begin();
}

CaughtStderr::~CaughtStderr() {
  if (!caught_) return;
  const std::string others = OtherLines(TheCatcher().End());
  std::fwrite(others.data(), 1, others.size(), stderr);
  std::fflush(stderr);
}

}  // namespace korvan::xlsx
