// korvan-convert list: the record list on standard output, one summary line
// per line, in list order.
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/commands.hpp"
#include "cli/display_text.hpp"
#include "cli/opened_recording.hpp"
#include "cli/report.hpp"
#include "cli/standard_streams.hpp"
#include "cli/terminal_progress.hpp"
#include "recording/header_decoder.hpp"
#include "recording/messages.hpp"

namespace korvan::cli {

ExitStatus RunList(const ListOptions& options) {
  const OpenedRecording opened =
      OpenRecording(options.file, !options.quiet && StandardErrorIsTerminal());
  if (opened.status != ExitStatus::Ok) return opened.status;

  std::string text;
  for (const std::string& line : opened.list.lines) {
    if (options.raw) {
      text += line;
    } else {
      text += DisplayUtf8(ListText(line));
    }
    text += '\n';
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written) {
    Report(kStandardOutputName, messages::kErrorFileWrite);
    return ExitStatus::WriteError;
  }
  return ExitStatus::Ok;
}

}  // namespace korvan::cli
