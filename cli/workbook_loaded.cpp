// The workbook's row of the table of formats, in the program, as the module
// gives it: built (the package installs the module with the program), and its
// writer made by the module, loaded on the first call. KORVAN_WORKBOOK_MODULE
// is the module's path from the program's folder.
#include "cli/program_modules.hpp"
#include "export/formats/workbook/workbook.hpp"
#include "export/formats/workbook/workbook_module.hpp"

#ifndef KORVAN_WORKBOOK_MODULE
#error "KORVAN_WORKBOOK_MODULE must be defined by the build"
#endif

namespace korvan {

namespace {

const WorkbookModule* Load() {
  using Entry = const WorkbookModule* (*)();
  // The one way POSIX gives a function from dlsym.
  const auto entry = reinterpret_cast<Entry>(
      cli::ModuleEntry(KORVAN_WORKBOOK_MODULE, kWorkbookModuleEntry, "the module of the workbook"));
  return entry != nullptr ? entry() : nullptr;
}

}  // namespace

bool WorkbookBuilt() {
  return true;
}

// nullptr where the module cannot be loaded (said once): the save then says
// that no workbook is written.
std::unique_ptr<OutputWriter> MakeWorkbookWriter(OutputFile& out, const WriterOptions& options) {
  static const WorkbookModule* const module = Load();
  return module != nullptr ? module->make(out, options) : nullptr;
}

}  // namespace korvan
