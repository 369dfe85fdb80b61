# The third-party notices of the Windows release (THIRD-PARTY-NOTICES.txt in
# the zip and the installed folder), made by cmake/ThirdPartyNotices.cmake.
set(NOTICES_HEADER "Korvan File Converter for Windows: third-party notices

The programs in this folder are built with the libraries and fonts below,
each under its own licence, whose texts follow. Qt's libraries are the DLLs
named Qt6*.dll and the plug-ins in the folders platforms, styles and
imageformats; they may be replaced by other builds of the same Qt version. Each component was built from the Debian source package
named in its section, which holds its complete source and Debian's changes
(on a Debian system: apt-get source NAME=VERSION, Debian 12's packages from
its archive, Qt's from Debian 13's); the options Qt was built with are in the
project's scripts/windows-qt.

")

notice(TITLE "Qt 6.8.2: Qt Core, Qt Gui, Qt Widgets, Qt Svg, Qt Charts"
  ABOUT "Qt Core, Gui, Widgets and Svg under the GNU Lesser General Public License
version 3 (LGPL-3.0); Qt Charts under the GNU General Public License version 3
(GPL-3.0). Qt's own copies of zlib, libpng, FreeType, HarfBuzz, PCRE2 and the
other parts listed in the copyright files below are in Qt6Core.dll and
Qt6Gui.dll. The windows plug-in is built with the UI Automation headers of
mingw-w64's source package named below (under mingw-w64's licences, in its
section)."
  QT_SOURCES qt6-base qt6-svg qt6-charts mingw-w64
  TEXTS ${QT_NOTICES}/qt6-base.copyright ${QT_NOTICES}/qt6-svg.copyright
        ${QT_NOTICES}/qt6-charts.copyright ${QT_NOTICES}/LGPL-3.0-only.txt
        ${QT_NOTICES}/GPL-3.0-only.txt)

notice(TITLE "libxlsxwriter, with tmpfileplus and minizip"
  ABOUT "The workbook writer, linked into korvan-convert.exe: libxlsxwriter under the
BSD 2-Clause licence; its tmpfileplus under the Mozilla Public License 2.0
(MPL-2.0), whose source is in the libxlsxwriter source package below
(third_party/tmpfileplus); its minizip under the zlib licence."
  PACKAGES libxlsxwriter-dev
  TEXTS /usr/share/doc/libxlsxwriter-dev/copyright)

notice(TITLE "zlib"
  ABOUT "Linked into korvan-convert.exe for the workbook's compression; zlib licence."
  PACKAGES libz-mingw-w64-dev
  TEXTS /usr/share/doc/libz-mingw-w64-dev/copyright)

notice(TITLE "CLI11"
  ABOUT "korvan-convert.exe's command-line parser, compiled in; BSD 3-Clause licence."
  PACKAGES libcli11-dev
  TEXTS /usr/share/doc/libcli11-dev/copyright)

notice(TITLE "GCC's runtime libraries: libstdc++-6.dll, libgcc_s_seh-1.dll"
  ABOUT "The C++ runtime of the programs and of Qt: GNU General Public License version
3 with the GCC Runtime Library Exception."
  PACKAGES gcc-mingw-w64-x86-64-posix-runtime
  TEXTS /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright)

notice(TITLE "mingw-w64's runtime and winpthreads: libwinpthread-1.dll"
  ABOUT "The start-up code and headers the programs are built with, and the threads
library libwinpthread-1.dll: the licences in the copyright file below (ZPL,
MIT-style and public domain)."
  PACKAGES mingw-w64-x86-64-dev
  TEXTS /usr/share/doc/mingw-w64-x86-64-dev/copyright)

notice(TITLE "DejaVu fonts"
  ABOUT "The fonts in the fonts folder, in which the report and korvan-convert's charts
are drawn: the Bitstream Vera licence and public domain."
  PACKAGES fonts-dejavu-core
  TEXTS /usr/share/doc/fonts-dejavu-core/copyright)
