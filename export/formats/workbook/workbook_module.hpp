// The workbook and libxlsxwriter (with the libcrypto it pulls in) would cost
// every start of korvan-convert the loading of libraries that only an export
// to a workbook uses: they are a module of their own
// (korvan-convert-workbook.so, installed beside the module of plot and
// report), loaded when the first workbook is made (cli/workbook_loaded.cpp). The
// module takes the rest of the core from the program, which exports it. On
// Windows, whose program links libxlsxwriter statically, the workbook is
// linked in.
#pragma once

#include <memory>

#include "export/formats/writer/output_writer.hpp"
#include "files/file_io.hpp"

namespace korvan {

// What the module gives the program: the workbook's writer.
struct WorkbookModule {
  std::unique_ptr<OutputWriter> (*make)(OutputFile& out, const WriterOptions& options);
};

// The module's function that hands it out: extern "C" const WorkbookModule*
// of no arguments.
inline constexpr const char* kWorkbookModuleEntry = "korvan_workbook_module";

}  // namespace korvan
