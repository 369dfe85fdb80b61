#include "app/chart_picture.hpp"

#include <memory>
#include <span>

#include "app/file_names.hpp"
#include "chart/picture.hpp"

namespace korvan::app {

QByteArray ChartPictureBytes(const chart::PreviewChart& chart, const ChartPicture& picture,
                             const QString& title, const QString& description) {
  const std::unique_ptr<chart::PreviewChart> copy = chart.Copy();
  // The title line over it: the file and the record, then what it was set to.
  const qsizetype split =
      title.indexOf(QStringLiteral(" — "), title.indexOf(QStringLiteral(" — ")) + 3);
  copy->SetHeading(split < 0 ? title.toHtmlEscaped()
                             : QStringLiteral("%1<br><span style=\"font-weight:normal; "
                                              "font-size:small\">%2</span>")
                                   .arg(title.left(split).toHtmlEscaped(),
                                        title.mid(split + 3).toHtmlEscaped()));
  const auto format = picture.format == ChartFormat::Svg   ? chart::PictureFormat::Svg
                      : picture.format == ChartFormat::Pdf ? chart::PictureFormat::Pdf
                                                           : chart::PictureFormat::Png;
  return chart::PictureBytes(*copy, format, picture.pixels, picture.dpi, title, description);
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
