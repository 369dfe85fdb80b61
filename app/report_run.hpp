// File > Report...'s work on the operation's worker: every record of the
// recordings read for the audit report (each opened and scanned first, but
// the one the window lists), the report drawn on the window's thread (its
// charts are widgets) into memory a part at a time, and the PDF put in place
// whole through the save flow, an existing file kept as its backup. A stop at
// any point before it is put in place writes nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "export/statistics/statistics_options.hpp"
#include "export/walk/export_result.hpp"
#include "files/file_io.hpp"
#include "recording/progress.hpp"
#include "recording/record_scanner.hpp"
#include "report/audit_report.hpp"

namespace korvan::app {

// A recording of the report: the one the window lists, open already, or a
// file to open.
struct ReportSource {
  QString path;
  InputFile* opened = nullptr;  // with its list, or nullptr: opened by the run
  const RecordList* list = nullptr;
};

struct ReportRun {
  // The PDF's save: Stopped (with what the name holds) where a stop came
  // before it was put in place; WriteError where it could not be written.
  ExportResult saved;
  bool written = false;  // the PDF is in place
  std::size_t records = 0;
  // The recordings not read and the records not read whole: "norecord.esd:
  // Not valid data found".
  QStringList problems;
};

// Runs on the operation's worker. `window` is the object on the window's
// thread the report is drawn on; `contents` holds the options, the program
// and the paper, and gets the recordings and records read.
ReportRun RunReport(FileSystem& files, const std::vector<ReportSource>& sources,
                    report::ReportContents contents, const std::filesystem::path& pdf,
                    QObject& window, Progress& progress);

// The report drawn on `window`'s thread (its charts are widgets) a part at a
// time (report::ReportDrawing), from the operation's worker: the window's
// events are answered between parts, and a stop is asked after each. The
// progress starts at the parts and counts them drawn.
struct DrawnReport {
  std::optional<QByteArray> pdf;  // nothing where it was stopped or could not be drawn
  bool stopped = false;           // a stop, or the window going, ended it
};
DrawnReport DrawOnWindowThread(QObject& window, const report::ReportContents& contents,
                               Progress& progress);

// The names a report gives its recordings: each file's name, or its whole
// path where two share a name.
QStringList ReportNames(const QStringList& paths);

}  // namespace korvan::app
