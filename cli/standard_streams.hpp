// The standard streams as korvan-convert uses them: every byte written exactly
// as it was made, and the progress bar only where a person watches.
#pragma once

namespace korvan::cli {

// Readies the standard streams before anything is written to them. Linux has
// nothing to do (standard_streams.cpp); on Windows (standard_streams_windows.cpp)
// they are put in binary mode, so that no CR is added before an LF, and a
// console shows UTF-8 and the bar's escape sequences.
void PrepareStandardStreams();

// Whether standard error is a terminal (on Windows a console that takes the
// bar's escape sequences).
bool StandardErrorIsTerminal();

}  // namespace korvan::cli
