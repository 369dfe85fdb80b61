// The fixed CSV of one record, byte for byte as the window has always saved
// it: the frame (title, summary, column titles) and one line per event entry,
// written as a consumer of the record walk.
#pragma once

#include <memory>

#include "export/formats/writer/format_row.hpp"
#include "export/formats/writer/output_writer.hpp"
#include "export/walk/export_result.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

struct BlockWalkOptions;

// Writes the CSV of the record to out. The progress maximum is the record's
// EventCount. out is not closed. A long record's lines are made on a few
// worker threads (see block_walk.hpp): the text and the result are those of
// the one-thread walk.
ExportResult WriteFixedCsv(InputFile& recording, const ListedRecord& record, OutputFile& out,
                           Progress& progress);
// The same with the block walk's options chosen (tests, benchmarks).
ExportResult WriteFixedCsv(InputFile& recording, const ListedRecord& record, OutputFile& out,
                           Progress& progress, const BlockWalkOptions& options);

// The fixed CSV as an output format's writer: each record added goes into out
// (a file holds one record).
std::unique_ptr<OutputWriter> MakeFixedCsvWriter(OutputFile& out, const WriterOptions& options);

// The fixed CSV's row of the table of formats (output_format.hpp).
inline constexpr OutputFormat kFixedCsvFormat{
    .name = "csv",
    .summary = "the fixed CSV, byte for byte as the window has always saved it",
    .called = "the fixed CSV",
    .title = "CSV",
    .extension = "csv",
    .ending = ".csv",
    .backup = BackupRule::InPlaceOfExtension,
    .pickedByExtension = true,
    .datedTimes = false,
    .allInOneFile = false,
    .allRecords = "CSV files, one per record, in a folder",
    .stopped = " event lines; the output is partial",
    .madeBeforeWritten = "",
    .finishing = "",
    .built = AlwaysBuilt,
    .make = MakeFixedCsvWriter,
};

}  // namespace korvan
