// The temporary folder a workbook is made in, and the file it is made into
// there before it is copied into the output. libxlsxwriter keeps each sheet's
// rows in a file of that folder which it unlinks as soon as it has it open;
// the made file has no name either where the file system allows (Linux's
// O_TMPFILE), else a name that is removed with it. So a process that ends
// in any way, killed included, leaves nothing in the folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "recording/file_io.hpp"

namespace korvan::xlsx {

// The temporary folder: TMPDIR, else /tmp.
std::filesystem::path TemporaryFolder();

// A reason about the temporary folder: "temporary folder (TMPDIR) /tmp/x:
// No space left on device", comparing equal to errno's std::errc.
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

  const std::filesystem::path& folder() const { return folder_; }
  // The name it is opened by, in this process and in a child made by fork
  // (/proc/self/fd/N for a file without a name).
  const std::string& name() const { return name_; }

 private:
  ScratchFile(std::filesystem::path folder, int fd, std::string name, bool named);

  std::filesystem::path folder_;
  int fd_ = -1;
  std::string name_;
  bool named_ = false;  // a file of its own name, removed at the end
  // A named file is removed at once too by a program ending at once (a second interrupt).
  std::optional<ScratchNote> note_;
};

}  // namespace korvan::xlsx
