// korvan-convert list: the record list on standard output, one summary line
// per line, in list order.
#include <string>
#include <string_view>

#include "cli/commands.hpp"
#include "cli/interrupt.hpp"
#include "cli/opened_recording.hpp"
#include "cli/report.hpp"
#include "cli/standard_streams.hpp"
#include "cli/terminal_progress.hpp"
#include "recording/display_text.hpp"
#include "recording/file_io.hpp"
#include "recording/header_decoder.hpp"
#include "recording/messages.hpp"

namespace korvan::cli {

ExitStatus RunList(const ListOptions& options) {
  const OpenedForCommand opened =
      OpenNamedRecording(options.file, !options.quiet && StandardErrorIsTerminal());
  if (opened.status != ExitStatus::Ok) return opened.status;
  if (StandardOutputIsTheRecording(opened.recording)) return ExitStatus::WriteError;

  std::string text;
  for (const std::string& line : opened.recording.list.lines) {
    if (options.raw) {
      text += line;
    } else {
      text += DisplayUtf8(ListText(line));
    }
    text += '\n';
  }
  const auto out = StandardOutput();
  if (!out->Write(text) || !out->Close()) {
    // A stop while the list waited for a pipe's reader.
    if (out->LastError() == std::errc::interrupted && InterruptRequested()) {
      Report(kStandardOutputName, "stopped; the list is not written whole");
      return ExitStatus::Interrupted;
    }
    Report(kStandardOutputName, messages::kErrorFileWrite, out->LastError());
    return ExitStatus::WriteError;
  }
  return ExitStatus::Ok;
}

}  // namespace korvan::cli
