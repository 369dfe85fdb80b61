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

// The table: a row per format, each from its folder's header, the fixed CSV
// first (the default), in the order the window offers them.
constexpr std::array kFormats{
    kFixedCsvFormat,
    kWorkbookFormat,
    kTidyFormat,
};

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
                       [format](const OutputFormat& row) { return row.name == format.name; });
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
