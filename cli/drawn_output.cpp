#include "cli/drawn_output.hpp"

#include "cli/interrupt.hpp"
#include "cli/messages.hpp"
#include "cli/standard_streams.hpp"
#include "files/path_text.hpp"

namespace korvan::cli {

ExportResult WriteDrawnOutput(const InputFile& recording, const std::string& output,
                              BackupRule backup,
                              const std::function<ExportResult(OutputFile& out)>& write) {
  if (output == kStandardOutputArgument) {
    const auto out = StandardOutput();
    return WriteToStream(recording, *out, write);
  }
  const ExportResult written = SaveOutput(LocalFileSystem(), recording, PathFromUtf8(output),
                                          backup, write, [] { return InterruptRequested(); });
  ReportBackup(written.replaced, output);
  return written;
}

}  // namespace korvan::cli
