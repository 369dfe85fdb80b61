#include "app/icons.hpp"

#include <algorithm>

#include <QPainter>
#include <QSvgRenderer>

namespace korvan::app {

namespace {

// The picture the desktop shows for the program, so the window and the
// installed icons cannot drift apart.
const QString kIconResource = QStringLiteral(":/korvan/icons/korvan-file-converter.svg");

void DrawEmblem(QPainter& painter, const QRectF& target) {
  QSvgRenderer renderer(kIconResource);
  renderer.render(&painter, target);
}

}  // namespace

QImage ProgramIconImage(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawEmblem(painter, QRectF(0, 0, side, side));
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int side : {16, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(QPixmap::fromImage(ProgramIconImage(side)));
  return icon;
}

QPixmap ProgramPicture(const QSize& size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const int side = std::min(size.width(), size.height());
  DrawEmblem(painter, QRectF(0, (size.height() - side) / 2.0, side, side));
  painter.setPen(QColor(0x1F, 0x3A, 0x68));
  QFont font = painter.font();
  font.setPixelSize(std::max(10, side / 4));
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(side + 4, 0, size.width() - side - 4, size.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("ESD\nCSV"));
  return pixmap;
}

}  // namespace korvan::app
