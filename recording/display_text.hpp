// A summary line as text for a terminal or a spreadsheet cell: its single
// bytes read as Latin-1 and written as UTF-8 (0xB5 becomes µ).
#pragma once

#include <string>
#include <string_view>

namespace korvan {

// Header characters copied as they stand can be any byte. Control bytes are
// shown as their Unicode control pictures (C1 controls as U+FFFD), so that a
// line never breaks in two or moves the cursor; a tab stays a tab.
std::string DisplayUtf8(std::string_view latin1);

}  // namespace korvan
