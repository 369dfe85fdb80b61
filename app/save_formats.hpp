// The formats the window saves in, as its dialogs offer them: the Save
// dialog's file types and Save All's question, from the table of formats in
// its order, the fixed CSV first (the default); only those this build writes.
#pragma once

#include <vector>

#include <QString>

#include "export/formats/output_format.hpp"

namespace korvan::app {

// The formats offered, in their order.
std::vector<SaveFormat> OfferedFormats();

// The Save dialog's file type: "CSV (*.csv)", "Excel workbook (*.xlsx)",
// "Tidy CSV for data tools (*.csv)".
QString FormatFilter(SaveFormat format);
// The extension a name typed without one gets: "csv" or "xlsx".
QString FormatSuffix(SaveFormat format);
// Save All's answer for the format: what it writes, and where.
QString SaveAllChoice(SaveFormat format);
// What the window says while a stopped save still makes the format's file.
QString FinishingNotice(SaveFormat format);

// A file name (bare, or with its folder) with the format's ending in place of
// any format's: what a save dialog's name becomes when its format changes.
QString NameInFormat(const QString& name, SaveFormat format);

}  // namespace korvan::app
