// Loads the module of plot and report from where it lies beside the program:
// KORVAN_QT_MODULE is its path from the program's folder.
#include "cli/qt_commands.hpp"

#include "cli/program_modules.hpp"

#ifndef KORVAN_QT_MODULE
#error "KORVAN_QT_MODULE must be defined by the build"
#endif

namespace korvan::cli {

namespace {

const QtCommands* Load() {
  using Entry = const QtCommands* (*)();
  // The one way POSIX gives a function from dlsym.
  const auto entry = reinterpret_cast<Entry>(
      ModuleEntry(KORVAN_QT_MODULE, kQtCommandsEntry, "the module of plot and report"));
  return entry != nullptr ? entry() : nullptr;
}

}  // namespace

const QtCommands* LoadQtCommands() {
  static const QtCommands* const commands = Load();
  return commands;
}

}  // namespace korvan::cli
