#include "app/icons.hpp"

#include <array>

#include <QPainter>
#include <QPainterPath>

namespace korvan::app {

namespace {

// The picture in a 64 by 64 design square.
void DrawEmblem(QPainter& painter, const QRectF& target) {
  painter.save();
  painter.translate(target.topLeft());
  painter.scale(target.width() / 64.0, target.height() / 64.0);
  painter.setRenderHint(QPainter::Antialiasing);

  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1F, 0x3A, 0x68));
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);

  // A recorded trace with one discharge peak.
  QPainterPath trace;
  trace.moveTo(8, 46);
  constexpr std::array<QPointF, 6> kTrace{
      {{18, 46}, {22, 40}, {26, 50}, {30, 46}, {42, 46}, {56, 46}}};
  for (const QPointF& point : kTrace) trace.lineTo(point);
  painter.setPen(QPen(QColor(0x7F, 0xD4, 0xFF), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(trace);

  // The spark.
  constexpr std::array<QPointF, 7> kSpark{
      {{38, 6}, {24, 30}, {33, 30}, {26, 52}, {44, 24}, {35, 24}, {42, 6}}};
  painter.setPen(QPen(QColor(0x80, 0x50, 0x00), 1.5));
  painter.setBrush(QColor(0xFF, 0xC8, 0x2E));
  painter.drawPolygon(kSpark.data(), static_cast<int>(kSpark.size()));
  painter.restore();
}

QPixmap Square(int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  DrawEmblem(painter, QRectF(0, 0, side, side));
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (const int side : {16, 24, 32, 48, 64, 128}) icon.addPixmap(Square(side));
  return icon;
}

QPixmap ProgramPicture(const QSize& size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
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
