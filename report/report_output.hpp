// What korvan-convert report and the window's File > Report... share around
// the audit report: each record read as the report shows it (its statistics,
// then its chart's series), and the report written into a file of the save
// flow.
#pragma once

#include <string>

#include "export/statistics/statistics_options.hpp"
#include "export/views/record_series.hpp"
#include "export/walk/export_result.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"
#include "report/audit_report.hpp"

namespace korvan::report {

// A record's chart series as the report draws it: kReportChartColumns wide.
RecordSeries ReportSeriesOf(InputFile& recording, const ListedRecord& record, Progress& progress);

// A record of the report: its statistics, then, unless a stop ended them, its
// chart's series. Each of the two walks starts the progress with the
// record's EventCount.
ReportRecord ReadReportRecord(InputFile& recording, std::string recordingName,
                              const ListedRecord& record, const StatisticsOptions& options,
                              Progress& progress);

// The report drawn into `out` as it is made (a file of the save flow, or
// standard output), asking `stop` between records and between pages: a
// WriteError with the file's reason where it could not be written, or made;
// Stopped where a stop left it unfinished (a write that a stop interrupted
// too), given up so that the save flow puts nothing in place.
ExportResult WriteAuditReportTo(const ReportContents& contents, OutputFile& out,
                                const StopCheck& stop = {});

}  // namespace korvan::report
