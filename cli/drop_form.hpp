// korvan-convert given files and no subcommand: what a drop of recordings on
// the program (or on korvan-convert.exe in Explorer) gives. Each file's
// records all go into one workbook beside it (the tidy CSV in a build without
// workbooks), as `export FILE --all --format xlsx -o FOLDER` writes it, and
// the run says where; a folder stands for its recordings as it does for
// `export` (its own, not its subfolders'), each saved beside itself. Started with nothing at all in
// a console of its own (a double-click on korvan-convert.exe), it shows the help. In a console of
// its own either way waits for Enter, so that the window does not close before it is read.
#pragma once

#include <optional>

#include "cli/exit_status.hpp"

namespace CLI {
class App;
}

namespace korvan::cli {

// The run of a command line of files alone (none of them an option or a
// subcommand of app, each an existing file or folder), or of no arguments in
// a console of its own; nothing for any other command line, which app parses.
std::optional<ExitStatus> RunWithoutSubcommand(const CLI::App& app, int argc, char** argv);

}  // namespace korvan::cli
