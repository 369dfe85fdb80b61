#include "export/save_format.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "recording/path_text.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

namespace {

struct FormatRow {
  SaveFormat format;
  std::string_view name;
  std::string_view ending;  // of a proposed file name
};

constexpr std::array<FormatRow, 3> kFormats{{
    {SaveFormat::Csv, "csv", ".csv"},
    {SaveFormat::Workbook, "xlsx", ".xlsx"},
    {SaveFormat::Tidy, "tidy", "_tidy.csv"},
}};

const FormatRow& RowOf(SaveFormat format) {
  return *std::find_if(kFormats.begin(), kFormats.end(),
                       [format](const FormatRow& row) { return row.format == format; });
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         std::equal(ending.begin(), ending.end(),
                    text.end() - static_cast<std::ptrdiff_t>(ending.size()), [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

bool HasExtension(const std::filesystem::path& path, std::string_view extension) {
  std::string text = Utf8Text(path.extension());
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text == extension;
}

}  // namespace

bool WorkbookAvailable() {
#ifdef KORVAN_HAVE_WORKBOOK
  return true;
#else
  return false;
#endif
}

std::string_view FormatName(SaveFormat format) {
  return RowOf(format).name;
}

std::optional<SaveFormat> FormatNamed(std::string_view name) {
  for (const FormatRow& row : kFormats) {
    if (row.name == name) return row.format;
  }
  return std::nullopt;
}

bool IsWorkbookName(const std::filesystem::path& path) {
  return HasExtension(path, ".xlsx");
}

bool IsCsvName(const std::filesystem::path& path) {
  return HasExtension(path, ".csv");
}

std::string ProposedFileName(std::optional<std::string_view> modeName, SaveFormat format) {
  return std::string(modeName.value_or(kUnknownModeName)) + std::string(RowOf(format).ending);
}

std::string WithFormatEnding(std::string_view name, SaveFormat format) {
  // The longest ending first: _tidy.csv before .csv.
  std::string_view stem = name;
  std::size_t longest = 0;
  for (const FormatRow& row : kFormats) {
    if (row.ending.size() > longest && EndsWithIgnoringCase(name, row.ending)) {
      longest = row.ending.size();
      stem = name.substr(0, name.size() - row.ending.size());
    }
  }
  return std::string(stem) + std::string(RowOf(format).ending);
}

std::string AllRecordsOutputName(const std::filesystem::path& recording, SaveFormat format) {
  return Utf8Text(recording.stem()) + std::string(RowOf(format).ending);
}

}  // namespace korvan
