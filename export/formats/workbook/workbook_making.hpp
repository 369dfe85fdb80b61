// The making of the workbook file from its sheets' rows (libxlsxwriter's
// workbook_close), which takes about two thirds of a workbook export: on
// POSIX systems in a child process that a stop ends, so that an export stops
// at any stage; in this process where there is no fork.
#pragma once

#include <system_error>

#include "recording/progress.hpp"

struct lxw_workbook;

namespace korvan::xlsx {

struct Made {
  bool stopped = false;   // given up on a stop: no file
  int closed = 0;         // workbook_close's lxw_error: 0 when the file was made
  int errorNumber = 0;    // errno after a close that failed, where it was set
  std::error_code error;  // the making could not tell (its child process ended early)
};

// Makes the workbook's file and frees the workbook, whatever the outcome. With
// inChild (and fork; under AddressSanitizer only in a process without other
// threads), the making runs in a child process and the progress is
// asked for a stop every 20 ms or so; a stop counts only when it comes after
// the making began (StopRequested() false at a poll, then true): one asked
// before, which ended the rows, is what the workbook is made of. On a stop the
// child is ended and reaped before this returns. In this process nothing
// stops it.
Made MakeWorkbook(lxw_workbook* workbook, Progress& progress, bool inChild);

}  // namespace korvan::xlsx
