#include "app/file_names.hpp"

#include <string>

#include "files/path_text.hpp"

namespace korvan::app {

std::filesystem::path PathOf(const QString& name) {
  const QByteArray text = name.toUtf8();
  return PathFromUtf8(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

QString NameOf(const std::filesystem::path& path) {
  const std::string text = Utf8Text(path);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace korvan::app
