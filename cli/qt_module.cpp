// The entry of the module of plot and report (see qt_commands.hpp).
#include "cli/plot_command.hpp"
#include "cli/qt_commands.hpp"
#include "cli/report_command.hpp"

extern "C" __attribute__((visibility("default"))) const korvan::cli::QtCommands*
korvan_qt_commands() {
  static constexpr korvan::cli::QtCommands kCommands{korvan::cli::RunPlot, korvan::cli::RunReport};
  return &kCommands;
}
