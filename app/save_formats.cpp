#include "app/save_formats.hpp"

#include <QCoreApplication>

#include "app/message_text.hpp"

namespace korvan::app {

namespace {

QString Tr(std::string_view text) {
  return QCoreApplication::translate("SaveFormats", std::string(text).c_str());
}

}  // namespace

std::vector<SaveFormat> OfferedFormats() {
  std::vector<SaveFormat> formats;
  for (const OutputFormat& format : OutputFormats()) {
    if (format.available()) formats.push_back(format.id());
  }
  return formats;
}

QString FormatFilter(SaveFormat format) {
  const OutputFormat& row = FormatOf(format);
  return QStringLiteral("%1 (*.%2)").arg(Tr(row.title), FromCore(row.extension));
}

QString FormatSuffix(SaveFormat format) {
  return FromCore(FormatOf(format).extension);
}

QString SaveAllChoice(SaveFormat format) {
  return Tr(FormatOf(format).allRecords);
}

QString FinishingNotice(SaveFormat format) {
  return Tr(FormatOf(format).finishing);
}

QString NameInFormat(const QString& name, SaveFormat format) {
  // Only the name's own part: a folder's dots are not an ending.
  const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
  const QString folder = name.left(slash + 1);
  const QByteArray own = name.mid(slash + 1).toUtf8();
  return folder + FromCore(WithFormatEnding(
                      std::string_view(own.constData(), static_cast<std::size_t>(own.size())),
                      FormatOf(format)));
}

}  // namespace korvan::app
