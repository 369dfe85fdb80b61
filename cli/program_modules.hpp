// The modules korvan-convert loads only for the commands that need them (the
// Qt of plot and report, the workbook's library), each from its path relative
// to the program's folder: the same in the build tree as installed.
#pragma once

#include <string_view>

namespace korvan::cli {

// The module's entry, a function of no arguments, for the caller to cast
// to its type; nullptr, said on standard error with the system's reason as
// "cannot load <what> (...)", where the module or its entry cannot be found.
void* ModuleEntry(std::string_view fromProgram, const char* entry, std::string_view what);

}  // namespace korvan::cli
