#include "export/workbook_scratch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "export/workbook_calls.hpp"
#include "recording/path_text.hpp"

namespace korvan::xlsx {

namespace fs = std::filesystem;

fs::path TemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return (tmpdir != nullptr && *tmpdir != '\0') ? fs::path(tmpdir) : fs::path("/tmp");
}

std::error_code ScratchReason(const fs::path& folder, int errorNumber) {
  return ReasonWithText(
      "temporary folder (TMPDIR) " + Utf8Text(folder) + ": " + std::strerror(errorNumber),
      errorNumber);
}

std::unique_ptr<ScratchFile> ScratchFile::Make(const fs::path& folder, std::error_code& error) {
  // Only a folder will do: the library would otherwise put its files beside
  // the name, and open() takes a file for a folder's name on some systems.
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    error = ScratchReason(folder, errno);
    return nullptr;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = ScratchReason(folder, ENOTDIR);
    return nullptr;
  }
#ifdef O_TMPFILE
  const int nameless = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (nameless >= 0) {
    std::string name = "/proc/self/fd/" + std::to_string(nameless);
    // Where /proc is not there to reopen it by, a named file does instead.
    if (::access(name.c_str(), W_OK) == 0) {
      return std::unique_ptr<ScratchFile>(
          new ScratchFile(folder, nameless, std::move(name), false));
    }
    ::close(nameless);
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    // The folder itself is unusable (not writable, read-only, full, ...).
    error = ScratchReason(folder, errno);
    return nullptr;
  }
#endif
  std::string pattern = (folder / "korvan-workbook-XXXXXX.xlsx").string();
  const int fd = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
  if (fd < 0) {
    error = ScratchReason(folder, errno);
    return nullptr;
  }
  return std::unique_ptr<ScratchFile>(new ScratchFile(folder, fd, std::move(pattern), true));
}

ScratchFile::ScratchFile(fs::path folder, int fd, std::string name, bool named)
    : folder_(std::move(folder)), fd_(fd), name_(std::move(name)), named_(named) {
  if (named_) note_.emplace(name_, ScratchNote::Kind::File);
}

ScratchFile::~ScratchFile() {
  if (named_) ::unlink(name_.c_str());
  ::close(fd_);
}

}  // namespace korvan::xlsx
