// The fixed CSV of one record: the frame (title, summary, column titles) and
// one line per event entry, written as a consumer of the record walk; and the
// save of it through the save flow.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "export/export_result.hpp"
#include "recording/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

struct BlockWalkOptions;

// Writes the CSV of the record to out. The progress maximum is the record's
// EventCount. out is not closed. A long record's lines are made on a few
// worker threads (see block_walk.hpp): the text and the result are those of
// the one-thread walk.
ExportResult ExportRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                          Progress& progress);
// The same with the block walk's options chosen (tests, benchmarks).
ExportResult ExportRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                          Progress& progress, const BlockWalkOptions& options);

// The name the save dialog proposes for a record, from header byte 6; nothing
// for a code outside the ten known modes.
std::optional<std::string_view> ProposedName(InputFile& recording, std::int32_t recordOffset);

// The save flow (see SaveOutput) with the record's CSV as the output.
ExportResult SaveRecord(FileSystem& fs, InputFile& recording, const ListedRecord& record,
                        const std::filesystem::path& chosen, Progress& progress);

}  // namespace korvan
