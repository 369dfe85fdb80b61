#include "cli/drop_form.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/interrupt.hpp"
#include "cli/messages.hpp"
#include "cli/recording_set.hpp"
#include "cli/standard_streams.hpp"
#include "export/formats/output_format.hpp"
#include "files/path_text.hpp"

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

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The files of one run: each recording's one file beside it, named after it.
// Two recordings whose names differ only in their extension or its case ("a"
// and "a.esd", "a.esd" and "a.ESD" in one folder) would share a name: the
// later one's file is "a (2).xlsx", so that no file the run said it saved is
// replaced by another.
class FilesBeside {
 public:
  explicit FilesBeside(const OutputFormat& format) : format_(format) {}

  // Whether the run met the recording before (given twice, or as a file and
  // in its folder): it is saved once.
  bool MetBefore(const fs::path& recording) {
    for (const fs::path& met : recordings_) {
      std::error_code ec;
      if (fs::equivalent(met, recording, ec)) return true;
    }
    recordings_.push_back(recording);
    return false;
  }

  // The recording's file, by its absolute path where it has one.
  fs::path For(const fs::path& recording) {
    std::error_code ec;
    fs::path folder = recording.parent_path();
    if (const fs::path absolute = fs::absolute(recording, ec); !ec) folder = absolute.parent_path();
    fs::path file = folder / PathFromUtf8(AllRecordsOutputName(recording, format_));
    for (int n = 2; Taken(file); ++n) {
      file = folder / PathFromUtf8(Utf8Text(recording.stem()) + " (" + std::to_string(n) + ")" +
                                   std::string(format_.ending));
    }
    taken_.push_back(Key(file));
    return file;
  }

 private:
  // In any case: a folder on Windows holds one of two such names only.
  static std::string Key(const fs::path& file) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(file, ec);
    if (ec) real = file.lexically_normal();
    return Lower(Utf8Text(real));
  }

  // By a file of the run, or by a folder, where the file would go into it.
  bool Taken(const fs::path& file) const {
    std::error_code ec;
    return std::find(taken_.begin(), taken_.end(), Key(file)) != taken_.end() ||
           fs::is_directory(file, ec);
  }

  const OutputFormat& format_;
  std::vector<fs::path> recordings_;
  std::vector<std::string> taken_;
};

// Every record of the recording into its one file beside it, and the run
// names the file it saved.
ExitStatus ExportBeside(const std::string& recording, FilesBeside& files,
                        const OutputFormat& format) {
  const fs::path saved = files.For(PathFromUtf8(recording));
  ExportOptions options;
  options.files = {recording};
  options.all = true;
  options.format = std::string(format.name);
  options.output = Utf8Text(saved);
  const ExitStatus status = RunExport(options);
  if (status == ExitStatus::Ok || status == ExitStatus::CutShort ||
      status == ExitStatus::UnknownMode) {
    Report(recording, "every record saved in " + Utf8Text(saved));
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
  const OutputFormat& format = FormatOf(
      FormatOf(SaveFormat::Workbook).available() ? SaveFormat::Workbook : SaveFormat::Tidy);
  FilesBeside files(format);
  ExitStatus status = ExitStatus::Ok;
  bool stopped = false;
  for (auto word = words.begin(); word != words.end() && !stopped; ++word) {
    // A folder's recordings as `export FOLDER` finds them; one that holds
    // none is said. One failure is reported and the next recording follows;
    // the run ends with the first failure's status. A stop ends the run.
    const RecordingSet set = GatherRecordings({*word}, false);
    if (status == ExitStatus::Ok) status = set.failure;
    for (auto recording = set.paths.begin(); recording != set.paths.end() && !stopped;
         ++recording) {
      if (files.MetBefore(PathFromUtf8(*recording))) continue;
      const ExitStatus one = ExportBeside(*recording, files, format);
      if (status == ExitStatus::Ok) status = one;
      stopped = one == ExitStatus::Interrupted;
    }
  }
  // Not when the console is closing: Windows ends the program a moment later.
  if (ownConsole && !InterruptRequested()) WaitForEnter();
  return status;
}

}  // namespace korvan::cli
