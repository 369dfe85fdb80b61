// The subcommands of korvan-convert, as the command line fills them in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/exit_status.hpp"

namespace korvan::cli {

// The recordings of a command, as given: files and folders (see recording_set.hpp).
struct RecordingArguments {
  std::vector<std::string> files;
  bool recursive = false;  // -R: a folder's subfolders too
  unsigned jobs = 0;       // -j: recordings processed at once; 0: the cores
};

struct ListOptions : RecordingArguments {
  bool raw = false;    // the line bytes as they are, NUL bytes included
  bool quiet = false;  // no progress bar
};

struct ExportOptions : RecordingArguments {
  std::string file;         // the recording being exported
  std::int64_t record = 1;  // 1-based list line
  std::string output;       // empty: the proposed name; "-": standard output
  bool all = false;         // every record: into the folder named by output, or one file
  std::string format;       // "csv", "xlsx", "tidy"; empty: by the output's name
  std::vector<std::string> formatOptions;  // -O NAME=VALUE, as typed, in order
  // For a workbook's Statistics sheet, as stats takes them.
  std::vector<std::string> thresholds;  // as typed: "100V"
  std::string shifts;                   // as typed: "06:00,14:00,22:00"; empty: those
  bool quiet = false;
};

struct StatsOptions : RecordingArguments {
  std::int64_t record = 1;  // 1-based list line
  bool all = false;
  std::vector<std::string> thresholds;  // as typed: "100V"
  std::string shifts;                   // as typed: "06:00,14:00,22:00"; empty: those
  std::string percentiles;              // as typed: "50,95,99.9"; empty: 50,90,99
  std::string format;                   // "text", "csv", "json"; empty: by -o's name, else text
  std::string output;                   // empty or "-": standard output
  bool quiet = false;
};

ExitStatus RunList(const ListOptions& options);
ExitStatus RunExport(const ExportOptions& options);
ExitStatus RunStats(const StatsOptions& options);

}  // namespace korvan::cli
