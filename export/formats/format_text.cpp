#include "export/formats/format_text.hpp"

#include <algorithm>
#include <vector>

namespace korvan {

namespace {

std::vector<const OutputFormat*> Written(std::span<const OutputFormat> formats) {
  std::vector<const OutputFormat*> written;
  for (const OutputFormat& format : formats) {
    if (format.available()) written.push_back(&format);
  }
  return written;
}

}  // namespace

std::string FormatLines(std::span<const OutputFormat> formats) {
  // A name and its summary apart by two blanks at least; six columns as the
  // short names always had.
  constexpr std::size_t kNarrowest = 6;
  const std::vector<const OutputFormat*> written = Written(formats);
  std::size_t width = kNarrowest;
  for (const OutputFormat* format : written) width = std::max(width, format->name.size() + 2);
  std::string text = "Formats:\n";
  for (const OutputFormat* format : written) {
    std::string name(format->name);
    name.resize(width, ' ');
    // Appended piece by piece: GCC 12 at -O3 takes "x" + std::string(...)
    // for an overlapping copy (-Wrestrict) in the Windows build.
    text.append("  ").append(name).append(format->summary).append("\n");
    for (const FormatOption& option : format->options) {
      text.append(2 + width, ' ').append("-O ").append(option.name).append("=");
      for (std::size_t i = 0; i < option.values.size(); ++i) {
        if (i > 0) text += '|';
        text.append(option.values[i]);
      }
      text.append(" (default ")
          .append(option.fallback)
          .append("): ")
          .append(option.help)
          .append("\n");
    }
  }
  return text;
}

std::string FormatsInWords(std::span<const OutputFormat> formats) {
  const std::vector<const OutputFormat*> written = Written(formats);
  std::string text;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (i > 0) text += i + 1 == written.size() ? " or " : ", ";
    text += written[i]->called;
  }
  return text;
}

}  // namespace korvan
