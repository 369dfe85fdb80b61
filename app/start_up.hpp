// What the application object is given before any window exists.
#pragma once

class QApplication;

namespace korvan::app {

// Whether the command line asks for the help text or the version (-h, --help,
// --help-all, -v, --version, before a lone "--"), which the program prints and
// ends with, opening no window.
bool AsksForHelpOrVersion(int argc, const char* const* argv);

// The application's title (the taskbar's text), its names and icon, and the C
// numeric locale, which the application object has just replaced by the user's.
void ConfigureApplication(QApplication& application);

}  // namespace korvan::app
