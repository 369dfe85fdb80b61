// korvan-convert list: the record list on standard output, one summary line
// per line, in list order; of several recordings each list after its
// recording's name and a colon, with a blank line between them.
#include <string>
#include <string_view>

#include "cli/commands.hpp"
#include "cli/interrupt.hpp"
#include "cli/messages.hpp"
#include "cli/opened_recording.hpp"
#include "cli/recording_runner.hpp"
#include "cli/recording_set.hpp"
#include "cli/standard_streams.hpp"
#include "cli/terminal_progress.hpp"
#include "files/file_io.hpp"
#include "recording/display_text.hpp"
#include "recording/header_decoder.hpp"
#include "recording/messages.hpp"

namespace korvan::cli {

namespace {

struct ListedText {
  ExitStatus status = ExitStatus::Ok;
  std::string text;
};

ListedText ListOne(const std::string& path, bool raw, bool showProgress, FileSystem& fs) {
  ListedText listed;
  const OpenedForCommand opened = OpenNamedRecording(path, showProgress, fs);
  listed.status = opened.status;
  if (opened.status != ExitStatus::Ok) return listed;
  if (StandardOutputIsTheRecording(opened.recording)) {
    listed.status = ExitStatus::WriteError;
    return listed;
  }
  for (const std::string& line : opened.recording.list.lines) {
    if (raw) {
      listed.text += line;
    } else {
      listed.text += DisplayUtf8(ListText(line));
    }
    listed.text += '\n';
  }
  return listed;
}

}  // namespace

ExitStatus RunList(const ListOptions& options) {
  const bool showProgress = !options.quiet && StandardErrorIsTerminal();
  const RecordingSet set = GatherRecordings(options.files, options.recursive);
  const auto out = StandardOutput();
  bool failed = false;
  if (!set.many()) {
    if (set.paths.empty()) return set.failure;
    const ListedText listed =
        ListOne(set.paths.front(), options.raw, showProgress, LocalFileSystem());
    if (listed.status != ExitStatus::Ok) return listed.status;
    failed = !out->Write(listed.text);
  } else {
    ExitStatus status = set.failure;
    bool first = true;
    RunnerOptions runner;
    runner.jobs = options.jobs == 0 ? DefaultJobs() : options.jobs;
    runner.showProgress = showProgress;
    runner.label = "Scanning " + std::to_string(set.paths.size()) + " recordings";
    runner.readsPerByte = 1;
    const std::size_t done = RunRecordings<ListedText>(
        set.paths, runner,
        [&](std::size_t i, FileSystem& fs) {
          return ListOne(set.paths[i], options.raw, false, fs);
        },
        [&](std::size_t i, ListedText& listed) {
          if (status == ExitStatus::Ok) status = listed.status;
          if (listed.status != ExitStatus::Ok || failed) return;
          std::string text = first ? "" : "\n";
          first = false;
          // The lines' bytes as they are with --raw, the name's too.
          text += options.raw ? set.paths[i] : PrintableUtf8(set.paths[i]);
          text += ":\n" + listed.text;
          failed = !out->Write(text);
        });
    if (done < set.paths.size()) {
      if (status != ExitStatus::Interrupted) {
        Report(set.paths[done], "stopped before it was read; " + std::to_string(done) + " of " +
                                    std::to_string(set.paths.size()) + " recordings listed");
      }
      status = ExitStatus::Interrupted;
    }
    if (failed || !out->Close()) {
      if (out->LastError() == std::errc::interrupted && InterruptRequested()) {
        Report(kStandardOutputName, "stopped; the list is not written whole");
        return ExitStatus::Interrupted;
      }
      Report(kStandardOutputName, messages::kErrorFileWrite, out->LastError());
      return status == ExitStatus::Ok ? ExitStatus::WriteError : status;
    }
    return status;
  }
  if (failed || !out->Close()) {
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
