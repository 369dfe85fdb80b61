// The text of numbers and fields as data tools read them, in the tidy CSV and
// in the statistics' CSV and JSON: numbers as the shortest text that reads back
// as the same double, fields as RFC 4180 quotes them.
#pragma once

#include <string>
#include <string_view>

namespace korvan {

// The shortest text that reads back as the same double ("950", "0.25",
// "1e-05"), as std::to_chars gives it.
std::string ShortestText(double value);

// The text of a value: the shortest that reads back as the same double, but
// never one that looks like an integer, which readers would type as one (or,
// past 64 bits, as text). An integer of up to 15 digits, exact in a double and
// in every reader, gets ".0" (12.0, -0.0). One of 16 digits or more is written
// with an exponent, still the shortest round trip: its fixed digits beyond the
// double's 15 to 17 significant ones would be the binary value's, not the
// reading's (22802261475051175936 is 2.2802261475051176e+19).
void AppendTidyNumber(std::string& out, double value);

// A field as RFC 4180 writes it: as it is, or quoted with its quotes doubled
// where it holds a comma, a quote, a CR or an LF.
void AppendCsvField(std::string& out, std::string_view field);

}  // namespace korvan
