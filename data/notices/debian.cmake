# The third-party notices of the Debian package
# (/usr/share/doc/korvan-file-converter/THIRD-PARTY-NOTICES), made by
# cmake/ThirdPartyNotices.cmake. The libraries the programs load (Qt 6, Qt
# Charts, Qt Svg, libxlsxwriter) are Debian's own packages, each with its
# copyright file; only what is compiled into the programs is told here.
set(NOTICES_HEADER "Korvan File Converter: third-party notices

The programs load Debian's Qt 6 (Qt Core, Gui, Widgets, Svg: LGPL-3; Qt
Charts: GPL-3) and libxlsxwriter (BSD-2-Clause, with tmpfileplus under the
MPL-2.0), whose licences are in /usr/share/doc/PACKAGE/copyright of their
packages (libqt6core6, libqt6charts6, libqt6svg6, libxlsxwriter4, ...).
Compiled into the programs themselves is:

")

notice(TITLE "CLI11"
  ABOUT "korvan-convert's command-line parser, compiled in; BSD 3-Clause licence."
  PACKAGES libcli11-dev
  TEXTS /usr/share/doc/libcli11-dev/copyright)
