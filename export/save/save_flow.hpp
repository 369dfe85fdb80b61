// The save flow around any writer of an output: the output is written into a
// scratch file beside its final name and put in place once complete and
// stored, so that it appears whole or not at all; an existing regular file of
// the chosen name becomes its backup as it is replaced.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "export/formats/output_format.hpp"
#include "export/walk/export_result.hpp"
#include "files/file_io.hpp"

namespace korvan {

// The backup of a chosen output file, in its folder, by the rule: ESD_CDM.BAK
// for ESD_CDM.csv (InPlaceOfExtension), ESD_CDM.xlsx.BAK (AfterName).
std::filesystem::path BackupPath(const std::filesystem::path& chosen, BackupRule rule);

// What a save into a chosen name will do to what the name holds, as it is now.
Replacement WhatSaveDoes(FileSystem& fs, const std::filesystem::path& chosen, BackupRule rule);

// What a save will do, for a question before it (the window's "Replace
// it?"), naming the chosen file as `shown` and the backup by its name alone: "EMI_EIRP.csv will be
// overwritten; its older backup EMI_EIRP.BAK is kept", "EMI_EIRP.csv will be replaced; the file
// there now is kept as EMI_EIRP.BAK", "x.csv will be overwritten through its link: /data/y.csv";
// empty where no file is replaced.
std::string ReplacementNote(const Replacement& replacement, std::string_view shown);

// What a save did to the file its name held (ExportResult::replaced), said
// once its output is in place: the one announcement of every backup.
// "EMI_EIRP.csv was replaced; the file there before is kept as EMI_EIRP.BAK",
// "EMI_EIRP.csv was overwritten; its older backup EMI_EIRP.BAK is kept",
// "x.csv was overwritten through its link: /data/y.csv"; empty where no file
// was replaced (a new file, a device, an output not put in place).
std::string BackupNote(const Replacement& replaced, std::string_view shown);

// Writes one output through `write`, which is given the file to write (and
// does not close it):
//
// - the recording itself as the output, by any name or link, is refused
//   (WriteError, FileError::IsTheRecording) before anything is touched, and
//   so is a folder (std::errc::is_a_directory);
// - a device, FIFO or terminal (or a link to one) is written as it is;
// - anything else is written into a scratch file beside the file written (the
//   chosen name, or the file its links name at last) and, once closed and
//   stored, renamed to it; an existing regular file of the chosen name then
//   becomes its backup by the rule, unless that backup exists (it stays, and
//   the file is replaced). A link is written through: the file it names is
//   replaced, without a backup.
//
// The result's `kept` says what the name holds afterwards, and `replaced`
// what became of the file it held. A complete save (cut short or of an
// unknown mode too) is put in place whole. A stop or a read error puts what
// was written in place, as partial; where nothing was written at all, or the
// writer gave the output up (a workbook stopped while it was made, see
// OutputWriter::Finish; a record whose header could not be read, kept
// Previous by the writer's caller), or writing, closing or putting it in
// place failed, nothing is put in place: the name holds what it held before
// (Previous, or Nothing where it held nothing). The scratch file is removed
// in every case it is not put in place.
//
// `stopRequested` is asked once a complete output is written and stored: a
// stop that came while it was stored (or made, by a writer that cannot give
// it up) keeps the output all the same, put in place whole, and ends the save
// Stopped with stoppedWhenComplete.
//
// An output whose bytes come only once it is made (a workbook, see
// ScratchFor) has its scratch file made before its first byte, so that no
// empty file stands beside its name meanwhile; whether the folder takes one
// is tried at once all the same.
enum class ScratchMade { AtOnce, BeforeFirstByte };
ExportResult SaveOutput(FileSystem& fs, const InputFile& recording,
                        const std::filesystem::path& chosen, BackupRule rule,
                        const std::function<ExportResult(OutputFile& out)>& write,
                        const std::function<bool()>& stopRequested,
                        ScratchMade scratchMade = ScratchMade::AtOnce);

// When a format's scratch file is made: before its first byte for one made
// before it is written (OutputFormat::madeBeforeWritten).
inline ScratchMade ScratchFor(const OutputFormat& format) {
  return format.madeBeforeWritten.empty() ? ScratchMade::AtOnce : ScratchMade::BeforeFirstByte;
}

// Writes one output straight into an open stream (standard output) through
// `write`, and closes it: refused where the stream is the recording itself
// (WriteError, FileError::IsTheRecording), nothing written; a stop or a read
// error leaves it partial.
ExportResult WriteToStream(const InputFile& recording, OutputFile& out,
                           const std::function<ExportResult(OutputFile& out)>& write);

}  // namespace korvan
