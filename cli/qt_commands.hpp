// plot and report draw with Qt, which every other command starts without: their
// code is a module of its own (korvan-convert-qt.so, installed among the
// package's private files), loaded when one of them runs. The module takes
// the rest from the program itself, which exports its core for it, so that
// the process holds one core: one interrupt flag, one table of scratch files,
// one set of standard streams. On Windows, where a DLL cannot take its calls
// from the program that loads it, the two are linked in instead
// (qt_commands_linked.cpp).
#pragma once

#include <string>

#include "cli/exit_status.hpp"
#include "cli/plot_command.hpp"
#include "cli/report_command.hpp"

namespace korvan::cli {

// What the module gives the program.
struct QtCommands {
  ExitStatus (*plot)(const PlotOptions& options, char* argv0);
  ExitStatus (*report)(const ReportOptions& options, char* argv0, const std::string& program);
};

// The module's function that hands them out: extern "C" QtCommands* of no
// arguments.
inline constexpr const char* kQtCommandsEntry = "korvan_qt_commands";

// Loads the module (once); nullptr, said on standard error with the system's
// reason, where it cannot be loaded (the command then ends with the status of
// an output it could not write).
const QtCommands* LoadQtCommands();

}  // namespace korvan::cli
