// What the user types into the window, read as the window reads it: a number
// in the user's locale, and the format a typed file name asks for.
#pragma once

#include <optional>
#include <span>

#include <QLocale>
#include <QString>

#include "export/output_format.hpp"

namespace korvan::app {

// A number as the locale writes it ("1,000.5" in en-US, "1.000,5" in de-DE,
// "1e-2" in both), blanks around it allowed; nothing for text the locale does
// not read as a whole, or a number beyond a double.
std::optional<double> ReadTypedNumber(const QString& text, const QLocale& locale = QLocale());

// The format a save writes: the one a typed name's extension names
// (FormatForName: .xlsx the workbook, .csv the chosen file type where that is a
// CSV, else the fixed CSV), where it is among `offered`; else the file type
// chosen.
SaveFormat FormatOfTypedName(const QString& path, SaveFormat chosen,
                             std::span<const SaveFormat> offered);

}  // namespace korvan::app
