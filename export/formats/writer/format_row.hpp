// A row of the table of output formats (output_format.hpp): what a format is
// called and offered as, how its files are named and backed up, and the writer
// that makes them. Each format's row lives beside its writer.
#pragma once

#include <memory>
#include <span>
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

// A format as the front ends keep and compare it: its --format word, which is
// its row's and unique in the table.
struct SaveFormat {
  std::string_view name;

  friend constexpr bool operator==(const SaveFormat&, const SaveFormat&) = default;

  // The formats the front ends name themselves, as a default or a preference;
  // a format needs none of these to be offered, chosen and written.
  static const SaveFormat Csv;
  static const SaveFormat Workbook;
  static const SaveFormat Tidy;
};

inline constexpr SaveFormat SaveFormat::Csv{"csv"};
inline constexpr SaveFormat SaveFormat::Workbook{"xlsx"};
inline constexpr SaveFormat SaveFormat::Tidy{"tidy"};

struct OutputFormat {
  std::string_view name;       // --format's word: "csv"
  std::string_view summary;    // what it is, for --help and the man page
  std::string_view called;     // its name in a sentence: "an .xlsx workbook"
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
  // The window's notice while a stopped save still makes the file of what was
  // written; empty for a format a stop ends at once.
  std::string_view finishing;
  // Whether this build writes it (no workbook where libxlsxwriter is missing).
  bool (*built)();
  // A writer into out; nullptr where the format is not built. Its own
  // options come in options.settings (see Make).
  std::unique_ptr<OutputWriter> (*make)(OutputFile& out, const WriterOptions& options);
  // Its options of its own (export -O NAME=VALUE); none for most.
  std::span<const FormatOption> options = {};
  // The values given for its options where this is the row of a save that was
  // given some (WithSettings); none in the table: the defaults.
  const FormatSettings* settings = nullptr;
  // The statistics' options of a save that was given some (export --threshold,
  // --shifts); none in the table: the defaults.
  const StatisticsOptions* statistics = nullptr;

  bool available() const { return built(); }
  SaveFormat id() const { return {name}; }
  // Its writer, with the values given for its options and the statistics'.
  std::unique_ptr<OutputWriter> Make(OutputFile& out, WriterOptions writer) const {
    if (writer.settings == nullptr) writer.settings = settings;
    if (writer.statistics == nullptr) writer.statistics = statistics;
    return make(out, writer);
  }
};

// The `built` of a format every build writes.
inline bool AlwaysBuilt() {
  return true;
}

}  // namespace korvan
