// A chart drawn as a picture: PNG at a size in pixels and a resolution, or
// SVG and PDF, which keep its lines and text as vectors. The chart is laid
// out as a screen of 96 dpi shows it at the picture's size on paper, so that
// its text keeps its size in print. The window's Save chart as and
// korvan-convert plot both draw with it.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include "chart/preview_chart.hpp"

namespace korvan::chart {

enum class PictureFormat { Png, Svg, Pdf };

// The picture's bytes of `chart` as it is (its heading included), `title`
// and `description` kept as an SVG's or a PDF's own.
QByteArray PictureBytes(PreviewChart& chart, PictureFormat format, QSize pixels, int dpi,
                        const QString& title, const QString& description);

}  // namespace korvan::chart
