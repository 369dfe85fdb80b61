// The output formats, one row each: what the command line, the window, the
// completion and the man page offer, which names pick a format, and the writer
// that makes its files. A new format is one writer file and one row here.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "export/formats/writer/output_writer.hpp"
#include "files/file_io.hpp"

namespace korvan {

// How an output's backup is named, in its own folder. Each format's backups are
// its own, so that saving one format never takes another's backup, and a
// backup's name ends in ".BAK", which no glob of the formats' endings picks up.
enum class BackupRule {
  InPlaceOfExtension,  // the name without its extension, plus ".BAK": ESD_CDM.BAK
  AfterName,           // the whole name, plus ".BAK": ESD_CDM.xlsx.BAK
};

// The backup rule of a chart's PNG (korvan-convert plot): chart.png.BAK.
inline constexpr BackupRule kPictureBackup = BackupRule::AfterName;
// Of the statistics and of the audit report: after the whole name, too.
inline constexpr BackupRule kDocumentBackup = BackupRule::AfterName;

enum class SaveFormat {
  Csv,       // the fixed CSV, byte for byte as it always was (fixed_csv.hpp)
  Workbook,  // the .xlsx workbook (workbook.hpp)
  Tidy,      // the tidy CSV for data tools (tidy_csv.hpp)
};

struct OutputFormat {
  SaveFormat id;
  std::string_view name;       // --format's word: "csv"
  std::string_view summary;    // what it is, for --help and the man page
  std::string_view title;      // the Save dialog's file type, before " (*.csv)"
  std::string_view extension;  // of its files, without the dot: "csv"
  std::string_view ending;     // of a proposed name: ".csv", "_tidy.csv"
  BackupRule backup;           // how an existing file's backup is named
  // An output name with the extension picks the format where none is asked for.
  bool pickedByExtension;
  // Its times carry dates: a record without a calendar date is said when saved.
  bool datedTimes;
  // Every record of a recording goes into one file; otherwise a file each,
  // into a folder.
  bool allInOneFile;
  std::string_view allRecords;  // Save All's choice of it: what it writes, and where
  // What a stop kept under the output's name, after "stopped after N of M".
  std::string_view stopped;
  // Said before it goes to standard output where nothing of it can be written
  // until all of it is made (a workbook is one zip, put together at its end);
  // empty for a format written as it is made.
  std::string_view madeBeforeWritten;
  // Whether this build writes it (no workbook where libxlsxwriter is missing).
  bool (*built)();
  // A writer into out; nullptr where the format is not built.
  std::unique_ptr<OutputWriter> (*make)(OutputFile& out, const WriterOptions& options);

  bool available() const { return built(); }
};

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
