// The formats in the words of a help text: a line each under "Formats:", and
// their names in a sentence. Only the formats this build writes.
#pragma once

#include <span>
#include <string>

#include "export/formats/writer/format_row.hpp"

namespace korvan {

// "Formats:" and a line per format, its name padded to the longest name (at
// least to six) and its summary: "  csv   the fixed CSV, ...", then a line
// for each of its own options: "        -O layout=auto|one-sheet: ...".
std::string FormatLines(std::span<const OutputFormat> formats);

// What each format is called, joined as a sentence does:
// "the fixed CSV, an .xlsx workbook or a tidy CSV".
std::string FormatsInWords(std::span<const OutputFormat> formats);

}  // namespace korvan
