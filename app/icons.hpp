// The program's own pictures, all drawn from the one icon picture
// (data/icons/korvan-file-converter.svg, built into the program as a resource).
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace korvan::app {

// The program icon of every window: a discharge spark over a trace.
QIcon ProgramIcon();
// The icon picture as a square image of the given side, transparent around it;
// the build makes the installed PNG sizes with this.
QImage ProgramIconImage(int side);
// The About box picture at the given size.
QPixmap ProgramPicture(const QSize& size);

}  // namespace korvan::app
