#include "export/save_flow.hpp"

#include <string>

#include "recording/path_text.hpp"

namespace korvan {

std::filesystem::path BackupPath(const std::filesystem::path& chosen) {
  // Not path::stem(): a name like ".csv" has the extension ".csv" and an empty stem here.
  const std::string name = Utf8Text(chosen.filename());
  const auto dot = name.rfind('.');
  return chosen.parent_path() / PathFromUtf8(name.substr(0, dot) + ".BAK");
}

ExportResult SaveOutput(FileSystem& fs, const InputFile& recording,
                        const std::filesystem::path& chosen,
                        const std::function<ExportResult(OutputFile& out)>& write) {
  ExportResult failed;
  failed.status = ExportStatus::WriteError;
  // The recording itself as the output, by its name or a link: refused before
  // anything is renamed or emptied, so the recording is never lost.
  if (recording.IsSameFile(chosen)) {
    failed.error = FileError::IsTheRecording;
    return failed;
  }
  // Only a regular file is kept as a backup. Renaming a device, FIFO or
  // terminal would move it away and leave a plain file in its place; a link is
  // written through, as any program writing to it would.
  if (fs.IsRegularFile(chosen)) {
    const auto backup = BackupPath(chosen);
    // An existing backup stays as it is and the chosen file is overwritten. A
    // backup that cannot be made stops the export: the file is never lost.
    if (!fs.Exists(backup) && !fs.Rename(chosen, backup, failed.error)) return failed;
  }
  const auto out = fs.Create(chosen, failed.error);
  if (out == nullptr) return failed;
  ExportResult result = write(*out);
  if (!out->Close() && result.status != ExportStatus::WriteError) {
    result.status = ExportStatus::WriteError;
    result.error = out->LastError();
  }
  return result;
}

}  // namespace korvan
