// korvan-render-icon SIDE OUT.png: the program icon as the window draws it,
// SIDE pixels square. The build makes the installed hicolor PNG sizes with it.
#include <charconv>
#include <cstdio>
#include <string_view>

#include <QImage>
#include <QString>

#include "app/icons.hpp"

int main(int argc, char** argv) {
  int side = 0;
  if (argc == 3) {
    const std::string_view text(argv[1]);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
    if (error != std::errc() || end != text.data() + text.size()) side = 0;
  }
  if (side < 1 || side > 4096) {
    std::fputs("usage: korvan-render-icon SIDE OUT.png (SIDE from 1 to 4096)\n", stderr);
    return 1;
  }
  const QImage image = korvan::app::ProgramIconImage(side);
  if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "korvan-render-icon: %s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
