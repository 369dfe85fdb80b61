// The window as a user opens a record in it, for the peak resident set of a
// process measured from outside: the main window with the recording listed,
// and (with a preview) the record window of its first record opened and left
// to settle: its chart drawn, its events table's first screen shown and the
// record's statistics counted.
#pragma once

#include <filesystem>

namespace korvan::bench {

enum class WindowProbe { Listed, Preview };

// Runs the window on Qt's offscreen platform, with its settings in a folder of
// its own; 0 once it has come that far, else 1.
int RunWindowProbe(const std::filesystem::path& recording, WindowProbe probe);

}  // namespace korvan::bench
