// File names between Qt's text and the core's paths. Through UTF-8 on every
// platform: on Windows a path is UTF-16 and its narrow text would go through
// the code page, which loses most characters; on Linux both are the bytes.
#pragma once

#include <filesystem>

#include <QString>

namespace korvan::app {

std::filesystem::path PathOf(const QString& name);
QString NameOf(const std::filesystem::path& path);

}  // namespace korvan::app
