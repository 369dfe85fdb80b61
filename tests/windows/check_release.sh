#!/usr/bin/env bash
# check_release.sh ZIP SOURCE_DIR CONVERT: the Windows release zip holds both
# programs, the Qt DLLs and plug-ins they load with the runtime's DLLs, the
# fonts, README.txt, the manual, the changelog, the licence, the third-party
# notices and the demo recording, the texts as Windows text; README.txt's exit
# statuses are the program's own (CONVERT --help, CONVERT running the zip's
# .exe under Wine); the notices name each Debian source package with its
# version; each .exe carries its manifest (as invoker, UTF-8 code page, long
# paths; the window also per-monitor DPI awareness), its icon and its version.
set -euo pipefail
zip=$(realpath "$1")
source_dir=$(realpath "$2")
convert=$(realpath "$3")
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
version=$(sed -nE 's/^project\(korvan_file_converter VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/check-release.XXXXXX")
trap 'rm -rf "$work"' EXIT

[ "$(basename "$zip")" = "korvan-file-converter-$version-windows-x64.zip" ] || fail "the zip's name: $zip"
expected="CHANGELOG.txt
LICENCE.txt
Qt6Charts.dll
Qt6Core.dll
Qt6Gui.dll
Qt6Svg.dll
Qt6Widgets.dll
README.txt
THIRD-PARTY-NOTICES.txt
demo.esd
fonts/DejaVuSans-Bold.ttf
fonts/DejaVuSans.ttf
fonts/DejaVuSansMono-Bold.ttf
fonts/DejaVuSansMono.ttf
imageformats/qsvg.dll
korvan-convert.exe
korvan-convert.html
korvan-file-converter.exe
libgcc_s_seh-1.dll
libstdc++-6.dll
libwinpthread-1.dll
platforms/qoffscreen.dll
platforms/qwindows.dll
styles/qmodernwindowsstyle.dll"
names=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
[ "$names" = "$expected" ] || fail "the zip holds: $(diff <(echo "$expected") <(echo "$names") | grep '^[<>]' | xargs)"
unzip -q "$zip" -d "$work/release"
cd "$work/release"

cmp -s demo.esd "$source_dir/examples/demo.esd" || fail "demo.esd is not examples/demo.esd"
# Windows text: every line ends in CR LF.
for text in README.txt CHANGELOG.txt LICENCE.txt THIRD-PARTY-NOTICES.txt; do
  [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] || fail "$text has a line without CR LF"
done
grep -q "^$version"$'\r$' CHANGELOG.txt || fail "CHANGELOG.txt has no section for $version"
grep -q 'THIRD-PARTY-NOTICES.txt' LICENCE.txt || fail "LICENCE.txt does not point at the notices"
# The notices: each component with the Debian source package it was built from.
for source in "qt6-base version " "qt6-svg version " "qt6-charts version " "libxlsxwriter version " \
  "gcc-mingw-w64 version " "mingw-w64 version " "fonts-dejavu version " "GNU LESSER GENERAL PUBLIC LICENSE" \
  "Mozilla Public License"; do
  grep -q "$source" THIRD-PARTY-NOTICES.txt || fail "THIRD-PARTY-NOTICES.txt lacks \"$source\""
done
grep -q "^Version $version"$'\r$' README.txt || fail "README.txt names no version $version"
for topic in "Installing" "The window" "Dropping recordings on korvan-convert.exe" "From a console" \
  "Formats" "Exit statuses"; do
  grep -q "^$topic"$'\r$' README.txt || fail "README.txt has no section \"$topic\""
done
statuses() { grep -E '^  [0-9]  ' | sed 's/\r$//'; }
readme_statuses=$(statuses <README.txt)
program_statuses=$("$convert" --help | statuses)
[ -n "$program_statuses" ] || fail "no exit statuses in the program's --help"
[ "$readme_statuses" = "$program_statuses" ] ||
  fail "README.txt's exit statuses differ from the program's: $(diff <(echo "$readme_statuses") <(echo "$program_statuses"))"
grep -q '<title>KORVAN-CONVERT(1)</title>' korvan-convert.html &&
  grep -q 'id="EXIT_STATUS"' korvan-convert.html || fail "korvan-convert.html is not the manual"

# The resources of both programs.
for exe in korvan-convert.exe korvan-file-converter.exe; do
  manifest=$(wrestool -x --raw --type=24 --name=1 "$exe")
  python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parseString(sys.stdin.buffer.read())' \
    <<<"$manifest" || fail "$exe: the manifest is no XML"
  settings=('requestedExecutionLevel level="asInvoker"'
    '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>'
    '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>')
  [ "$exe" = korvan-file-converter.exe ] &&
    settings+=('<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>')
  for setting in "${settings[@]}"; do
    grep -qF "$setting" <<<"$manifest" || fail "$exe: the manifest lacks $setting"
  done
  wrestool -x --type=group_icon "$exe" >"$work/icon.ico" 2>/dev/null || true
  sizes=$(icotool -l "$work/icon.ico" 2>/dev/null | sed -nE 's/.*--width=([0-9]+).*/\1/p' | sort -n | tr '\n' ' ')
  for side in 16 32 48 256; do
    [[ " $sizes" == *" $side "* ]] || fail "$exe: the icon has no ${side}x$side image (it has: $sizes)"
  done
  info=$(wrestool -x --raw --type=version "$exe" | iconv -f UTF-16LE -t UTF-8 2>/dev/null | tr -c '[:print:]' '\n' | grep -v '^$')
  for value in "FileVersion $version" "ProductVersion $version" "ProductName Korvan File Converter" \
    "OriginalFilename $exe"; do
    grep -qxF "${value#* }" <<<"$(grep -A1 -xF "${value%% *}" <<<"$info")" ||
      fail "$exe: the version information lacks $value"
  done
done
# The window is a window: the GUI subsystem, no console of its own.
headers=$(x86_64-w64-mingw32-objdump -p korvan-file-converter.exe)
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "korvan-file-converter.exe is not a GUI program"
[ "$failed" -eq 0 ] && echo "check_release: $(basename "$zip") holds what it should"
exit "$failed"
