#include "export/formats/output_format.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/formats/tidy_csv/tidy_csv.hpp"
#include "export/formats/workbook/workbook.hpp"
#include "files/path_text.hpp"

namespace korvan {

namespace {

bool Always() {
  return true;
}

// clang-format off
constexpr std::array<OutputFormat, 3> kFormats{{
    {.id = SaveFormat::Csv,
     .name = "csv",
     .summary = "the fixed CSV, byte for byte as the window has always saved it",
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
     .built = Always,
     .make = MakeFixedCsvWriter},
    {.id = SaveFormat::Workbook,
     .name = "xlsx",
     .summary = "a workbook of numbers and date-times, a sheet per record",
     .title = "Excel workbook",
     .extension = "xlsx",
     .ending = ".xlsx",
     .backup = BackupRule::AfterName,
     .pickedByExtension = true,
     .datedTimes = true,
     .allInOneFile = true,
     .allRecords = "One Excel workbook, a sheet per record",
     .stopped = " events; the output is partial: the workbook holds their rows",
     .madeBeforeWritten = "the workbook is made in full before it is written",
     .built = WorkbookBuilt,
     .make = MakeWorkbookWriter},
    {.id = SaveFormat::Tidy,
     .name = "tidy",
     .summary = "a CSV for data tools: UTF-8, one row per value",
     .title = "Tidy CSV for data tools",
     .extension = "csv",
     .ending = "_tidy.csv",
     .backup = BackupRule::AfterName,
     .pickedByExtension = false,
     .datedTimes = true,
     .allInOneFile = true,
     .allRecords = "One tidy CSV for data tools, a row per value",
     .stopped = " events; the output is partial: their rows are kept",
     .madeBeforeWritten = "",
     .built = Always,
     .make = MakeTidyWriter},
}};
// clang-format on

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The name's extension without its dot, in lower case.
std::string ExtensionOf(const std::filesystem::path& name) {
  const std::string extension = Utf8Text(name.extension());
  return extension.empty() ? std::string() : Lower(extension.substr(1));
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         Lower(std::string(text.substr(text.size() - ending.size()))) == Lower(std::string(ending));
}

}  // namespace

std::span<const OutputFormat> OutputFormats() {
  return kFormats;
}

const OutputFormat& FormatOf(SaveFormat format) {
  return *std::find_if(kFormats.begin(), kFormats.end(),
                       [format](const OutputFormat& row) { return row.id == format; });
}

const OutputFormat* FormatNamed(std::string_view name) {
  for (const OutputFormat& row : kFormats) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

bool HasFormatExtension(const std::filesystem::path& name) {
  const std::string extension = ExtensionOf(name);
  return std::any_of(kFormats.begin(), kFormats.end(),
                     [&](const OutputFormat& row) { return row.extension == extension; });
}

bool HasExtensionOf(const std::filesystem::path& name, const OutputFormat& format) {
  return ExtensionOf(name) == format.extension;
}

const OutputFormat& FormatForName(const std::filesystem::path& name, const OutputFormat* chosen) {
  if (chosen != nullptr && (HasExtensionOf(name, *chosen) || !HasFormatExtension(name))) {
    return *chosen;
  }
  const std::string extension = ExtensionOf(name);
  for (const OutputFormat& row : kFormats) {
    if (row.pickedByExtension && row.extension == extension) return row;
  }
  return chosen != nullptr ? *chosen : kFormats.front();
}

std::string ProposedFileName(std::string_view modeName, const OutputFormat& format) {
  return std::string(modeName) + std::string(format.ending);
}

std::string WithFormatEnding(std::string_view name, const OutputFormat& format) {
  // The longest ending first: _tidy.csv before .csv.
  std::string_view stem = name;
  std::size_t longest = 0;
  for (const OutputFormat& row : kFormats) {
    if (row.ending.size() > longest && EndsWithIgnoringCase(name, row.ending)) {
      longest = row.ending.size();
      stem = name.substr(0, name.size() - row.ending.size());
    }
  }
  return std::string(stem) + std::string(format.ending);
}

std::string AllRecordsOutputName(const std::filesystem::path& recording,
                                 const OutputFormat& format) {
  return Utf8Text(recording.stem()) + std::string(format.ending);
}

std::string AllRecordsFileName(std::int32_t listNumber, std::string_view modeName,
                               const OutputFormat& format, std::string_view recording) {
  constexpr std::size_t kListNumberDigits = 5;
  std::string name = std::to_string(listNumber);
  if (name.size() < kListNumberDigits) name.insert(0, kListNumberDigits - name.size(), '0');
  if (!recording.empty()) name.insert(0, std::string(recording) + "_");
  name += '_';
  name += modeName;
  name += format.ending;
  return name;
}

}  // namespace korvan
