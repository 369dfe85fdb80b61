// What the application object is given before any window exists.
#pragma once

class QApplication;

namespace korvan::app {

// The application's title (the taskbar's text), its names and icon, and the C
// numeric locale, which the application object has just replaced by the user's.
void ConfigureApplication(QApplication& application);

}  // namespace korvan::app
