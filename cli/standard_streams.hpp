// The standard streams as korvan-convert uses them: every byte written exactly
// as it was made, and the progress bar only where a person watches.
#pragma once

#include <cstddef>
#include <string_view>

namespace korvan::cli {

// Readies the standard streams before anything is written to them. Linux has
// nothing to do (standard_streams.cpp); on Windows (standard_streams_windows.cpp)
// they are put in binary mode, so that no CR is added before an LF, and a
// console shows standard output's UTF-8.
void PrepareStandardStreams();

// Whether standard error is a terminal (on Windows a console).
bool StandardErrorIsTerminal();

// Writes UTF-8 text (messages, the bar) to standard error. A Windows console
// takes it as its own wide characters, so that every name shows right whatever
// its code page; anywhere else, a redirection included, the bytes go as they are.
void WriteStandardError(std::string_view text);

// The columns of the console standard error is, so that the bar stays on one
// line; 0 where that is not known (a Linux terminal).
std::size_t StandardErrorColumns();

// Wipes the bar of `columns` columns off its line and leaves the cursor at the
// line's start: on Linux the terminal's erase sequence, on Windows blanks,
// which every console takes.
void EraseStandardErrorLine(std::size_t columns);

// Whether the console was opened for this run alone (on Windows: started from
// Explorer, by a double-click or a drop), so that it closes as the run ends.
// Never on Linux.
bool ConsoleOfItsOwn();

}  // namespace korvan::cli
