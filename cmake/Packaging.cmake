# The Debian package, made by scripts/package with `cpack -G DEB` from a
# Release build installed into /usr. Its Depends come from the binaries
# (dpkg-shlibdeps, in dpkg-dev); the desktop's caches (file types, icons,
# desktop entries) are refreshed by the triggers of the packages that own them.
set(KORVAN_PACKAGE_MAINTAINER
    "Korvan File Converter developers <korvan-file-converter@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvan-file-converter)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvan File Converter developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of ESD, EMI and RF event-monitor recordings")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvan File Converter opens the binary recording files (.esd) of a KORVAN
event monitor for electrostatic discharge, EMI and RF levels, lists one
summary line per record and saves records with one row per event: its
number, its time and its values in physical units. It writes the fixed CSV
that the monitor's software has always written, an .xlsx workbook of real
numbers and date-times that any spreadsheet reads right, and a tidy CSV for
data tools. It charts a record with its events, counts statistics of records
(events above thresholds, per hour, shift and day, exact percentiles) and
writes an audit report of recordings as a PDF.

The package holds the window (korvan-file-converter), the command-line
converter (korvan-convert: list, export, stats, report, plot) with its bash
completion, man pages, the desktop entry and icon, the recording file type
for file managers and a demo recording among its examples.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripPackaged.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KORVAN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
