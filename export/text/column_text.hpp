// How the CSV prints a value column: the number in the mode's notation,
// "Overflow", or nothing, then a comma.
#pragma once

#include <string_view>

#include "recording/layout.hpp"
#include "recording/sensor_family.hpp"
#include "recording/text_buffer.hpp"

namespace korvan {

inline constexpr std::string_view kOverflowText = "Overflow";

// One column and its comma. An infinite value is printed as the number path
// prints it (" inf" in "%4.3f").
void AppendColumn(TextBuffer& out, const ColumnValue& column, Notation notation);

}  // namespace korvan
