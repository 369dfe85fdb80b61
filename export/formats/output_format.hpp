// The table of output formats, a row each (format_row.hpp), each row beside its
// writer in the format's own folder: what the command line, the window, the
// completion and the man page offer, which names pick a format, and the writer
// that makes its files.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "export/formats/writer/format_row.hpp"

namespace korvan {

// Every format, the fixed CSV first (the default), whether built or not.
std::span<const OutputFormat> OutputFormats();
const OutputFormat& FormatOf(SaveFormat format);
// The format of a --format word, built or not.
const OutputFormat* FormatNamed(std::string_view name);

// Whether the name ends in a format's extension (in any case): the formats'
// names then have to agree with it.
bool HasFormatExtension(const std::filesystem::path& name);
// Whether the name's extension (in any case) is the format's.
bool HasExtensionOf(const std::filesystem::path& name, const OutputFormat& format);

// The format an output name asks for: `chosen` where the name's extension is
// its own or no format's, else the format the extension picks (.xlsx: the
// workbook; .csv: the fixed CSV). Without a choice, the fixed CSV where the
// extension picks none.
const OutputFormat& FormatForName(const std::filesystem::path& name,
                                  const OutputFormat* chosen = nullptr);

// The name proposed for a record's file: the mode's name with the format's
// ending (ESD_CDM.csv, ESD_CDM.xlsx, ESD_CDM_tidy.csv).
std::string ProposedFileName(std::string_view modeName, const OutputFormat& format);

// A file name with the format's ending in place of the ending of any format
// (ESD_CDM.csv as a workbook: ESD_CDM.xlsx; ESD_CDM_tidy.csv as the CSV:
// ESD_CDM.csv), in any case; a name with none gets the format's added. A save
// dialog's name follows the format chosen in it this way.
std::string WithFormatEnding(std::string_view name, const OutputFormat& format);

// The name proposed for the one file of every record (a format with
// allInOneFile): the recording's name with the format's ending (demo.esd:
// demo.xlsx, demo_tidy.csv).
std::string AllRecordsOutputName(const std::filesystem::path& recording,
                                 const OutputFormat& format);

// "NNNNN_<mode>.csv": a record's file among a file per record, named by its
// list number (at least five digits) and its mode's name (RECORD for an
// unknown mode), with the format's ending; after the recording's name where
// one is given ("demo_00001_ESD_CDM.csv"), so that the files of several
// recordings in one folder never share a name.
std::string AllRecordsFileName(std::int32_t listNumber, std::string_view modeName,
                               const OutputFormat& format, std::string_view recording = {});

}  // namespace korvan
