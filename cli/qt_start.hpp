// How plot and report start Qt: without a display, and quietly.
#pragma once

namespace korvan::cli {

// Before the application object: Qt's offscreen platform unless the caller
// chose one (QT_QPA_PLATFORM), and only Qt's errors said, as this program's
// messages are. On Windows the offscreen platform reads its fonts from a folder
// (QT_QPA_FONTDIR): unless the caller named one, the fonts folder beside the
// program, which holds the fonts the charts and the report are drawn with on
// Linux too.
void StartQtWithoutDisplay();

}  // namespace korvan::cli
