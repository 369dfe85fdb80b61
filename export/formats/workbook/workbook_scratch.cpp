#include "export/formats/workbook/workbook_scratch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "export/formats/workbook/workbook_calls.hpp"
#include "files/path_text.hpp"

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
  // A folder of its own for the library's files and the made one: a child
  // making the workbook that a stop kills between making a file and
  // unlinking it leaves that file there, and the folder goes with it.
  std::string own = (folder / "korvan-workbook-XXXXXX").string();
  if (::mkdtemp(own.data()) == nullptr) {
    error = ScratchReason(folder, errno);
    return nullptr;
  }
  const fs::path inside(own);
#ifdef O_TMPFILE
  const int nameless = ::open(inside.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (nameless >= 0) {
    std::string name = "/proc/self/fd/" + std::to_string(nameless);
    // Where /proc is not there to reopen it by, a named file does instead.
    if (::access(name.c_str(), W_OK) == 0) {
      return std::unique_ptr<ScratchFile>(
          new ScratchFile(folder, inside, nameless, std::move(name), false));
    }
    ::close(nameless);
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    // The folder itself is unusable (read-only, full, ...).
    error = ScratchReason(folder, errno);
    ::rmdir(inside.c_str());
    return nullptr;
  }
#endif
  std::string name = (inside / "workbook.xlsx").string();
  const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = ScratchReason(folder, errno);
    ::rmdir(inside.c_str());
    return nullptr;
  }
  return std::unique_ptr<ScratchFile>(new ScratchFile(folder, inside, fd, std::move(name), true));
}

ScratchFile::ScratchFile(fs::path parent, fs::path folder, int fd, std::string name, bool named)
    : parent_(std::move(parent)),
      folder_(std::move(folder)),
      fd_(fd),
      name_(std::move(name)),
      named_(named),
      note_(std::in_place, folder_, ScratchNote::Kind::Folder) {}

ScratchFile::~ScratchFile() {
  if (named_) ::unlink(name_.c_str());
  ::close(fd_);
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

}  // namespace korvan::xlsx
