// The formats a record is saved in, and the file names proposed for each.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvan {

enum class SaveFormat {
  Csv,       // the fixed CSV, byte for byte as it always was
  Workbook,  // the .xlsx workbook (workbook.hpp)
  Tidy,      // the tidy CSV for data tools (tidy_csv.hpp)
};

// Whether this build writes workbooks: not where libxlsxwriter is missing (the
// Windows build).
bool WorkbookAvailable();

// "csv", "xlsx", "tidy".
std::string_view FormatName(SaveFormat format);
std::optional<SaveFormat> FormatNamed(std::string_view name);

// Whether a file name ends in .xlsx, in any case.
bool IsWorkbookName(const std::filesystem::path& path);
// Whether a file name ends in .csv, in any case.
bool IsCsvName(const std::filesystem::path& path);

// The name proposed for a record's file: the mode's name (RECORD for a code
// outside the ten known modes) with the format's ending: ESD_CDM.csv,
// ESD_CDM.xlsx, ESD_CDM_tidy.csv.
std::string ProposedFileName(std::optional<std::string_view> modeName, SaveFormat format);

// A file name with the format's ending in place of the ending of any format
// (ESD_CDM.csv as a workbook: ESD_CDM.xlsx; ESD_CDM_tidy.csv as the CSV:
// ESD_CDM.csv), in any case; a name with none gets the format's added. A save
// dialog's name follows the format chosen in it this way.
std::string WithFormatEnding(std::string_view name, SaveFormat format);

// The name proposed for the one workbook or tidy file of every record: the
// recording's name with the format's ending (demo.esd: demo.xlsx,
// demo_tidy.csv). A CSV Save All writes a folder of files instead.
std::string AllRecordsOutputName(const std::filesystem::path& recording, SaveFormat format);

}  // namespace korvan
