// How plot and report start Qt: without a display, and quietly.
#pragma once

#include <optional>

#include <QApplication>

namespace korvan::cli {

// Before the application object: Qt's offscreen platform unless the caller
// chose one (QT_QPA_PLATFORM), and only Qt's errors said, as this program's
// messages are. On Windows the offscreen platform reads its fonts from a folder
// (QT_QPA_FONTDIR): unless the caller named one, the fonts folder beside the
// program, which holds the fonts the charts and the report are drawn with on
// Linux too.
void StartQtWithoutDisplay();

// Qt started so and its application object, for as long as this lives: the
// program's name its one argument.
class QtWithoutDisplay {
 public:
  explicit QtWithoutDisplay(char* argv0);
  QtWithoutDisplay(const QtWithoutDisplay&) = delete;
  QtWithoutDisplay& operator=(const QtWithoutDisplay&) = delete;

 private:
  // Qt keeps the count and the arguments for the application's life.
  int argc_ = 1;
  char* argv_[2];
  std::optional<QApplication> application_;
};

}  // namespace korvan::cli
