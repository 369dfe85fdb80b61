// Bytes as text for a terminal, a spreadsheet cell or a UTF-8 file: a summary
// line's single bytes read as Latin-1 and written as UTF-8 (0xB5 becomes µ),
// and text that ought to be UTF-8 but may not be (a file's name on Linux is
// any bytes) made printable UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace korvan {

// Header characters copied as they stand can be any byte. Control bytes are
// shown as their Unicode control pictures (C1 controls as U+FFFD), so that a
// line never breaks in two or moves the cursor; a tab stays a tab.
std::string DisplayUtf8(std::string_view latin1);

// The text with every byte that is no printable character escaped as \xHH:
// the C0 and C1 controls, DEL, and bytes that are no UTF-8. The messages name
// files so, and every UTF-8 output names its recordings so, so that a name
// reads the same in both and a file never holds bytes its readers refuse.
std::string PrintableUtf8(std::string_view text);

}  // namespace korvan
