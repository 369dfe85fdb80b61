#include "chart/picture.hpp"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace korvan::chart {

namespace {

constexpr double kScreenDpi = 96;
constexpr double kMetresPerInch = 0.0254;
constexpr double kPointsPerInch = 72;

}  // namespace

QByteArray PictureBytes(PreviewChart& chart, PictureFormat format, QSize pixels, int dpi,
                        const QString& title, const QString& description) {
  const double resolution = dpi > 0 ? dpi : kScreenDpi;
  // The chart's own layout size: what a 96 dpi screen would show of the picture's paper.
  const QSizeF layout = QSizeF(pixels) * (kScreenDpi / resolution);
  const QRectF target(QPointF(0, 0), QSizeF(pixels));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  switch (format) {
    case PictureFormat::Png: {
      QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      const int dotsPerMetre = static_cast<int>(resolution / kMetresPerInch + 0.5);
      image.setDotsPerMeterX(dotsPerMetre);
      image.setDotsPerMeterY(dotsPerMetre);
      {
        QPainter painter(&image);
        PaintChart(chart, painter, layout, target);
      }
      image.save(&buffer, "PNG");
      break;
    }
    case PictureFormat::Svg: {
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      svg.setSize(pixels);
      svg.setViewBox(target);
      // Its units are pixels at 96 dpi: text at any other resolution would be
      // sized twice over (the drawing's scale is the layout's already).
      svg.setResolution(static_cast<int>(kScreenDpi));
      svg.setTitle(title);
      svg.setDescription(description);
      QPainter painter(&svg);
      PaintChart(chart, painter, layout, target);
      break;
    }
    case PictureFormat::Pdf: {
      QPdfWriter pdf(&buffer);
      pdf.setTitle(title);
      pdf.setCreator(description);
      pdf.setResolution(static_cast<int>(resolution));
      pdf.setPageSize(QPageSize(QSizeF(pixels) * (kPointsPerInch / resolution), QPageSize::Point));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      QPainter painter(&pdf);
      PaintChart(chart, painter, layout, target);
      break;
    }
  }
  buffer.close();
  return bytes;
}

}  // namespace korvan::chart
