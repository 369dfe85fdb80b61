// The temporary folder a workbook is made in, and the file it is made into
// there before it is copied into the output. libxlsxwriter keeps each sheet's
// rows in a file of that folder that goes when it is closed, however the
// process ends: on POSIX systems it is unlinked as soon as it is open; on
// Windows it is opened to be deleted on close, and its name is there while
// it is open. The made file has no name where the file system allows
// (Linux's O_TMPFILE, opened again through /proc/self/fd). Elsewhere, and
// always on Windows, it has a name of its own that is removed when the
// ScratchFile ends, so that only a process killed before then leaves it: on
// Windows libxlsxwriter opens it by name, and a file opened to be deleted on
// close cannot be opened again by the C runtime, which does not share its
// deletion.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "files/file_io.hpp"

namespace korvan::xlsx {

// The temporary folder: TMPDIR, else /tmp; on Windows the system's (TMP, else
// TEMP, else the user's profile), without a trailing separator.
std::filesystem::path TemporaryFolder();

// A reason about the temporary folder: "temporary folder (TMPDIR) /tmp/x:
// No space left on device" (on Windows the variable that named it: "(TMP)"),
// comparing equal to errno's std::errc.
std::error_code ScratchReason(const std::filesystem::path& folder, int errorNumber);

class ScratchFile {
 public:
  // A new file in the folder; nullptr, with the reason naming the folder, when
  // the folder cannot be used (missing, not a folder, not writable, full).
  static std::unique_ptr<ScratchFile> Make(const std::filesystem::path& folder,
                                           std::error_code& error);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // The temporary folder it was made in, as a reason names it.
  const std::filesystem::path& parent() const { return parent_; }
  // The folder libxlsxwriter is given for its files (as UTF-8, the Windows
  // build's code page; on a Windows of another code page, a folder beyond
  // ASCII by its short name): on POSIX a folder of the workbook's own inside
  // the temporary folder, removed with everything in it at the end.
  const std::filesystem::path& folder() const { return folder_; }
  // The name it is opened by as UTF-8, in this process and in a child made by
  // fork (/proc/self/fd/N for a file without a name).
  const std::string& name() const { return name_; }

 private:
  ScratchFile(std::filesystem::path parent, std::filesystem::path folder, int fd, std::string name,
              bool named);

  std::filesystem::path parent_;
  std::filesystem::path folder_;
  int fd_ = -1;  // held open while it lives (none on Windows)
  std::string name_;
  bool named_ = false;  // a file of its own name, removed at the end
  // Removed at once too by a program ending at once (a second interrupt).
  std::optional<ScratchNote> note_;
};

}  // namespace korvan::xlsx
