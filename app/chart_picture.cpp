#include "app/chart_picture.hpp"

#include <memory>
#include <span>

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "app/file_names.hpp"

namespace korvan::app {

namespace {

constexpr double kScreenDpi = 96;
constexpr double kMetresPerInch = 0.0254;
constexpr double kPointsPerInch = 72;

}  // namespace

QByteArray ChartPictureBytes(const chart::PreviewChart& chart, const ChartPicture& picture,
                             const QString& title, const QString& description) {
  const QSize pixels = picture.pixels;
  const double dpi = picture.dpi > 0 ? picture.dpi : kScreenDpi;
  // The chart's own layout size: what a 96 dpi screen would show of the picture's paper.
  const QSizeF layout = QSizeF(pixels) * (kScreenDpi / dpi);
  const QRectF target(QPointF(0, 0), QSizeF(pixels));
  const std::unique_ptr<chart::PreviewChart> copy = chart.Copy();
  // The title line over it: the file and the record, then what it was set to.
  const qsizetype split =
      title.indexOf(QStringLiteral(" — "), title.indexOf(QStringLiteral(" — ")) + 3);
  copy->SetHeading(split < 0 ? title.toHtmlEscaped()
                             : QStringLiteral("%1<br><span style=\"font-weight:normal; "
                                              "font-size:small\">%2</span>")
                                   .arg(title.left(split).toHtmlEscaped(),
                                        title.mid(split + 3).toHtmlEscaped()));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  switch (picture.format) {
    case ChartFormat::Png: {
      QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      const int dotsPerMetre = static_cast<int>(dpi / kMetresPerInch + 0.5);
      image.setDotsPerMeterX(dotsPerMetre);
      image.setDotsPerMeterY(dotsPerMetre);
      {
        QPainter painter(&image);
        chart::PaintChart(*copy, painter, layout, target);
      }
      image.save(&buffer, "PNG");
      break;
    }
    case ChartFormat::Svg: {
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
      chart::PaintChart(*copy, painter, layout, target);
      break;
    }
    case ChartFormat::Pdf: {
      QPdfWriter pdf(&buffer);
      pdf.setTitle(title);
      pdf.setCreator(description);
      pdf.setResolution(static_cast<int>(dpi));
      pdf.setPageSize(QPageSize(QSizeF(pixels) * (kPointsPerInch / dpi), QPageSize::Point));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      QPainter painter(&pdf);
      chart::PaintChart(*copy, painter, layout, target);
      break;
    }
  }
  buffer.close();
  return bytes;
}

std::error_code WriteChartPicture(FileSystem& files, const chart::PreviewChart& chart,
                                  const ChartPicture& picture, const QString& title,
                                  const QString& description) {
  // Made first, then written through the file layer, which tells why a write failed.
  const QByteArray bytes = ChartPictureBytes(chart, picture, title, description);
  std::error_code error;
  const std::filesystem::path name = PathOf(picture.path);
  std::unique_ptr<OutputFile> file = files.Create(name, error);
  if (file == nullptr) return error ? error : std::make_error_code(std::errc::io_error);
  // Closed whatever the write did; the first failure's reason is kept.
  const bool written =
      file->Write(std::span<const char>(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!written) error = file->LastError();
  const bool closed = file->Close();
  if (written && !closed) error = file->LastError();
  if ((!written || !closed) && !error) error = std::make_error_code(std::errc::io_error);
  return error;
}

}  // namespace korvan::app
