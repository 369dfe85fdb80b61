// The subcommands of korvan-convert, as the command line fills them in.
#pragma once

#include <cstdint>
#include <string>

#include "cli/exit_status.hpp"

namespace korvan::cli {

struct ListOptions {
  std::string file;
  bool raw = false;    // the line bytes as they are, NUL bytes included
  bool quiet = false;  // no progress bar
};

struct ExportOptions {
  std::string file;
  std::int64_t record = 1;  // 1-based list line
  std::string output;       // empty: the proposed name; "-": standard output
  bool all = false;         // every record: into the folder named by output, or one file
  std::string format;       // "csv", "xlsx", "tidy"; empty: by the output's name
  bool quiet = false;
};

ExitStatus RunList(const ListOptions& options);
ExitStatus RunExport(const ExportOptions& options);

}  // namespace korvan::cli
