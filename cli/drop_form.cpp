#include "cli/drop_form.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/interrupt.hpp"
#include "cli/report.hpp"
#include "cli/standard_streams.hpp"
#include "export/output_format.hpp"
#include "recording/path_text.hpp"

namespace korvan::cli {

namespace {

namespace fs = std::filesystem;

bool IsSubcommand(const CLI::App& app, const std::string& word) {
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->check_name(word)) return true;
  }
  return false;
}

// Files alone: a drop gives their full paths, none of which begins with "-"
// or is a subcommand's name. A name that is not there is taken for a mistyped
// command line instead, and so left to the parser.
bool FilesAlone(const CLI::App& app, const std::vector<std::string>& words) {
  if (words.empty() || IsSubcommand(app, words.front())) return false;
  for (const std::string& word : words) {
    std::error_code ec;
    if (word.empty() || word.front() == '-' || !fs::exists(PathFromUtf8(word), ec)) return false;
  }
  return true;
}

// Every record of the recording into its one file beside it.
ExitStatus ExportBeside(const std::string& file, SaveFormat format) {
  const fs::path recording = PathFromUtf8(file);
  ExportOptions options;
  options.files = {file};
  options.all = true;
  options.format = std::string(FormatOf(format).name);
  options.output = Utf8Text(recording.parent_path());
  const ExitStatus status = RunExport(options);
  if (status == ExitStatus::Ok || status == ExitStatus::CutShort ||
      status == ExitStatus::UnknownMode) {
    std::error_code ec;
    fs::path saved =
        recording.parent_path() / PathFromUtf8(AllRecordsOutputName(recording, FormatOf(format)));
    if (const fs::path absolute = fs::absolute(saved, ec); !ec) saved = absolute;
    Report(file, "every record saved in " + Utf8Text(saved));
  }
  return status;
}

void WaitForEnter() {
  WriteStandardError("Press Enter to close this window.");
  for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
  }
}

}  // namespace

std::optional<ExitStatus> RunWithoutSubcommand(const CLI::App& app, int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  const bool ownConsole = ConsoleOfItsOwn();
  if (words.empty() && ownConsole) {
    std::cout << app.help() << std::flush;
    WaitForEnter();
    return ExitStatus::Ok;
  }
  if (!FilesAlone(app, words)) return std::nullopt;

  CatchInterrupts();
  const SaveFormat format =
      FormatOf(SaveFormat::Workbook).available() ? SaveFormat::Workbook : SaveFormat::Tidy;
  ExitStatus status = ExitStatus::Ok;
  for (const std::string& file : words) {
    // One file's failure is reported and the next one follows; the run ends
    // with the first failure's status. A stop ends the run.
    const ExitStatus one = ExportBeside(file, format);
    if (status == ExitStatus::Ok) status = one;
    if (one == ExitStatus::Interrupted) break;
  }
  // Not when the console is closing: Windows ends the program a moment later.
  if (ownConsole && !InterruptRequested()) WaitForEnter();
  return status;
}

}  // namespace korvan::cli
