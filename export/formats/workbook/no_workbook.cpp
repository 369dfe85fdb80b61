// Stands in for workbook.cpp in a build without libxlsxwriter: the table of
// formats lists the workbook, and says this build does not write it.
#include "export/formats/workbook/workbook.hpp"

namespace korvan {

bool WorkbookBuilt() {
  return false;
}

std::unique_ptr<OutputWriter> MakeWorkbookWriter(OutputFile&, const WriterOptions&) {
  return nullptr;
}

}  // namespace korvan
