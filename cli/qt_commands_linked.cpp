// plot and report linked into the program, where the module of qt_commands.hpp
// cannot be had: a Windows DLL cannot take its calls into the core from the
// program that loads it, as a Linux module does, so the program imports Qt.
#include "cli/plot_command.hpp"
#include "cli/qt_commands.hpp"
#include "cli/report_command.hpp"

namespace korvan::cli {

const QtCommands* LoadQtCommands() {
  static constexpr QtCommands kCommands{RunPlot, RunReport};
  return &kCommands;
}

}  // namespace korvan::cli
