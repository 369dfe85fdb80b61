// What the user types into the window, read as the window reads it: a number
// in the user's locale, thresholds and shifts for the statistics, and the
// format a typed file name asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <QLocale>
#include <QString>

#include "export/formats/output_format.hpp"
#include "export/statistics/statistics_options.hpp"

namespace korvan::app {

// A number as the locale writes it ("1,000.5" in en-US, "1.000,5" in de-DE,
// "1e-2" in both), blanks around it allowed; nothing for text the locale does
// not read as a whole, or a number beyond a double.
std::optional<double> ReadTypedNumber(const QString& text, const QLocale& locale = QLocale());

// Thresholds typed, separated by semicolons: each a number as the locale
// writes it and a unit of the families with an SI prefix or none, a blank
// between them or not ("100 V", "0.5 kV", "2V/m", "0,5 V/m" in de-DE, "1e-3
// W/m2", see chart::ReadTypedValue), or a number alone, which is in `unit`
// (the record's); one of the record's quantity is in its unit. None for blank
// text; nothing, with the reason in `why`, for anything else or more than
// kMostThresholds.
std::optional<std::vector<Threshold>> ReadTypedThresholds(const QString& text,
                                                          std::string_view unit,
                                                          QString* why = nullptr,
                                                          const QLocale& locale = QLocale());
// A threshold as the user's locale writes it, SI-prefixed: "500 mW", "0,5 V" in de-DE.
QString ThresholdText(const Threshold& threshold, const QLocale& locale = QLocale());
// Thresholds as they are typed: "100 V; 2 V/m", the numbers in the locale's way.
QString TypedThresholdsText(std::span<const Threshold> thresholds,
                            const QLocale& locale = QLocale());

// Shift start times typed: "06:00, 14:00, 22:00" (ParseShifts); nothing, with
// the reason in `why`, for anything else.
std::optional<std::vector<std::int32_t>> ReadTypedShifts(const QString& text,
                                                         QString* why = nullptr);
// "06:00, 14:00, 22:00".
QString TypedShiftsText(std::span<const std::int32_t> shifts);

// The format a save writes: the one a typed name's extension names
// (FormatForName: .xlsx the workbook, .csv the chosen file type where that is a
// CSV, else the fixed CSV), where it is among `offered`; else the file type
// chosen.
SaveFormat FormatOfTypedName(const QString& path, SaveFormat chosen,
                             std::span<const SaveFormat> offered);

}  // namespace korvan::app
