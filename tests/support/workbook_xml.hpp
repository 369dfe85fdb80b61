// An .xlsx workbook read back from its XML parts (with unzip), as plainly as
// its cells are stored: each sheet's rows and cells with their text, and each
// cell style's number format and fill, so that tests can check what the
// workbook holds without a spreadsheet program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvan::testing {

struct XlsxCell {
  std::string ref;    // "B3"
  std::string type;   // "" for a number, "inlineStr" for text
  std::string value;  // the number's text, or the text itself (unescaped)
  std::size_t style = 0;
  double number() const;
};

struct XlsxRow {
  std::uint32_t number = 0;  // from 1
  std::vector<XlsxCell> cells;
  // The cell of a column ("A", "B", ...), if the row has one.
  const XlsxCell* At(std::string_view column) const;
};

struct XlsxSheet {
  std::string name;
  std::string xml;  // the whole part
  std::vector<XlsxRow> rows;
};

struct XlsxStyle {
  std::string numberFormat;  // "General" for the built-in 0
  bool filled = false;       // a solid fill
};

struct XlsxBook {
  std::vector<XlsxSheet> sheets;   // in the workbook's order
  std::vector<XlsxStyle> styles;   // by a cell's style index
  std::vector<std::string> parts;  // every part's name in the file
  const XlsxSheet* Sheet(std::string_view name) const;
  const XlsxStyle& StyleOf(const XlsxCell& cell) const { return styles.at(cell.style); }
  std::size_t Charts() const;
};

// One part of the file, as unzip gives it; nothing when unzip fails.
std::optional<std::string> UnzipPart(const std::filesystem::path& file, const std::string& part);

// Every part of the file by name with its text, but docProps/core.xml, which
// holds the time the workbook was made; empty when the file cannot be read.
std::map<std::string, std::string> PartsButTheTime(const std::filesystem::path& file);

// The workbook in the file; nothing (with a test failure) when it cannot be read.
std::optional<XlsxBook> ReadXlsx(const std::filesystem::path& file);

}  // namespace korvan::testing
