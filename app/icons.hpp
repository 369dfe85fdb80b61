// The program's own pictures, drawn rather than shipped as files.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace korvan::app {

// The program icon of every window: a discharge spark over a trace.
QIcon ProgramIcon();
// The About box picture at the given size.
QPixmap ProgramPicture(const QSize& size);

}  // namespace korvan::app
