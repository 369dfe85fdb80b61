// Saving one record in the format chosen: the entry points of a front end's
// Save (the window's, korvan-convert export's).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "export/export_result.hpp"
#include "export/save_format.hpp"
#include "recording/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

// Writes the record to out in the format; out is not closed. The progress
// maximum is the record's EventCount. A workbook is made of whatever rows its
// walk wrote, also after a stop.
ExportResult WriteRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                         SaveFormat format, Progress& progress);

// The save flow (see SaveOutput: backup, create, write, close) with the record
// in the format.
ExportResult SaveRecord(FileSystem& fs, InputFile& recording, const ListedRecord& record,
                        const std::filesystem::path& chosen, SaveFormat format, Progress& progress);

// The name proposed for the record's file in the format (ProposedFileName);
// RECORD's when its header cannot be read.
std::string ProposedFileName(InputFile& recording, std::int32_t recordOffset, SaveFormat format);

// Whether the record's header can be read and holds no calendar date: its
// workbook and tidy CSV then carry times of day alone, which a front end says
// (NoCalendarDateMessage).
bool LacksCalendarDate(InputFile& recording, std::int32_t recordOffset);

}  // namespace korvan
