// The entry of the workbook's module (see workbook_module.hpp), compiled into
// the module alone. The module is linked with -Bsymbolic-functions: its
// MakeWorkbookWriter is its own, not the program's, which loads the module.
#include "export/formats/workbook/workbook_module.hpp"

#include "export/formats/workbook/workbook.hpp"

extern "C" __attribute__((visibility("default"))) const korvan::WorkbookModule*
korvan_workbook_module() {
  static constexpr korvan::WorkbookModule kModule{korvan::MakeWorkbookWriter};
  return &kModule;
}
