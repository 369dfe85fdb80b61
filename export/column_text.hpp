// How a value column is printed: the number in the mode's notation, "Overflow",
// or nothing, then a comma.
#pragma once

#include <optional>

#include "export/value_columns.hpp"
#include "recording/text_buffer.hpp"

namespace korvan {

enum class Notation {
  Integer,   // "%3d"
  Fixed,     // "%4.3f"
  Exponent,  // "%4.3e"
};

inline constexpr std::string_view kOverflowText = "Overflow";

// The four-way choice's test: a value strictly above the limit overflows (and
// then carries the limit); a value equal to it is written as a number.
ColumnValue Limited(double value, std::optional<double> limit);

// One column and its comma.
void AppendColumn(TextBuffer& out, const ColumnValue& column, Notation notation);

// The entry's columns, each with its comma, then CR LF.
void AppendColumns(TextBuffer& out, const EntryValues& values, Notation notation);

// Every column Empty: a record whose decibel scale has no slope.
EntryValues EmptyValues(std::size_t count);

}  // namespace korvan
