#include "app/save_formats.hpp"

#include <array>

#include <QCoreApplication>

#include "app/message_text.hpp"

namespace korvan::app {

namespace {

struct FormatWords {
  SaveFormat format;
  const char* filter;
  const char* suffix;
  const char* saveAll;
};

constexpr std::array<FormatWords, 3> kFormats{{
    {SaveFormat::Csv, QT_TRANSLATE_NOOP("SaveFormats", "CSV (*.csv)"), "csv",
     QT_TRANSLATE_NOOP("SaveFormats", "CSV files, one per record, in a folder")},
    {SaveFormat::Workbook, QT_TRANSLATE_NOOP("SaveFormats", "Excel workbook (*.xlsx)"), "xlsx",
     QT_TRANSLATE_NOOP("SaveFormats", "One Excel workbook, a sheet per record")},
    {SaveFormat::Tidy, QT_TRANSLATE_NOOP("SaveFormats", "Tidy CSV for data tools (*.csv)"), "csv",
     QT_TRANSLATE_NOOP("SaveFormats", "One tidy CSV for data tools, a row per value")},
}};

const FormatWords& WordsOf(SaveFormat format) {
  for (const FormatWords& words : kFormats) {
    if (words.format == format) return words;
  }
  return kFormats.front();
}

QString Tr(const char* text) {
  return QCoreApplication::translate("SaveFormats", text);
}

}  // namespace

std::vector<SaveFormat> OfferedFormats() {
  std::vector<SaveFormat> formats;
  for (const FormatWords& words : kFormats) {
    if (words.format != SaveFormat::Workbook || WorkbookAvailable())
      formats.push_back(words.format);
  }
  return formats;
}

QString FormatFilter(SaveFormat format) {
  return Tr(WordsOf(format).filter);
}

QString FormatSuffix(SaveFormat format) {
  return QString::fromLatin1(WordsOf(format).suffix);
}

QString SaveAllChoice(SaveFormat format) {
  return Tr(WordsOf(format).saveAll);
}

QString NameInFormat(const QString& name, SaveFormat format) {
  // Only the name's own part: a folder's dots are not an ending.
  const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
  const QString folder = name.left(slash + 1);
  const QByteArray own = name.mid(slash + 1).toUtf8();
  return folder +
         FromCore(WithFormatEnding(
             std::string_view(own.constData(), static_cast<std::size_t>(own.size())), format));
}

}  // namespace korvan::app
