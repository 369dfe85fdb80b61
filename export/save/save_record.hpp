// Saving one record in a format: the entry points of a front end's Save (the
// window's, korvan-convert export's).
#pragma once

#include <filesystem>

#include "export/formats/output_format.hpp"
#include "export/walk/chosen_entries.hpp"
#include "export/walk/export_result.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

// Writes the record to out in the format, through its writer; out is not
// closed. The progress maximum is the record's EventCount. A format this build
// does not write is a WriteError (FileError::NoWorkbooks). A writer that gave
// its file up on a stop (see OutputWriter::Finish) ends Stopped with nothing
// to keep (kept: Previous), and so does a record whose header could not be
// read, ReadError: the file is not finished.
ExportResult WriteRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                         const OutputFormat& format, Progress& progress,
                         const WriterOptions& options = {});

// The save flow (see SaveOutput: a scratch file beside the chosen one, put in
// place with the format's backup rule) with the record in the format.
ExportResult SaveRecord(FileSystem& fs, InputFile& recording, const ListedRecord& record,
                        const std::filesystem::path& chosen, const OutputFormat& format,
                        Progress& progress);

// Saves the chosen entries of the record in a format, through its writer and
// the save flow, as SaveRecord saves all of them: the fixed CSV keeps the
// record's frame, a workbook says in its first row's note that it holds a
// selection ("selection: 12 of 92 events: peak at or above 100 V/m").
ExportResult SaveChosenEntries(FileSystem& fs, InputFile& recording, const ListedRecord& record,
                               const EntryChoice& choice, const std::filesystem::path& chosen,
                               const OutputFormat& format, Progress& progress);

}  // namespace korvan
