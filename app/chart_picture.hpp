// A chart saved as a picture for a report: PNG at a chosen size and
// resolution, or SVG and PDF, which keep its lines and text as vectors. The
// chart is laid out as a screen of 96 dpi shows it at the picture's size on
// paper, so that its text keeps its size in print.
#pragma once

#include <system_error>

#include <QByteArray>
#include <QSize>
#include <QString>

#include "app/dialogs.hpp"
#include "chart/preview_chart.hpp"
#include "files/file_io.hpp"

namespace korvan::app {

// The chart drawn in the picture's format, at its size and resolution, under
// `title` ("demo.esd — 00004 EMI_EIRP — its settings": the settings on a line
// of their own), which SVG and PDF keep as the document's title with
// `description`.
QByteArray ChartPictureBytes(const chart::PreviewChart& chart, const ChartPicture& picture,
                             const QString& title, const QString& description);

// The picture written into its file through the file layer; the reason where
// it could not be.
std::error_code WriteChartPicture(FileSystem& files, const chart::PreviewChart& chart,
                                  const ChartPicture& picture, const QString& title,
                                  const QString& description);

}  // namespace korvan::app
