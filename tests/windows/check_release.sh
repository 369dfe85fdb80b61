#!/usr/bin/env bash
# check_release.sh ZIP SOURCE_DIR CONVERT: the Windows release zip holds the
# .exe, README.txt, the manual, the changelog, the licence and the demo
# recording, the texts as Windows text; README.txt's exit statuses are the
# program's own (CONVERT --help, CONVERT running the zip's .exe under Wine);
# the .exe carries its manifest (as invoker, UTF-8 code page, long paths), its
# icon and its version.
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

[ "$(basename "$zip")" = "korvan-convert-$version-windows-x64.zip" ] || fail "the zip's name: $zip"
expected="CHANGELOG.txt
LICENCE.txt
README.txt
demo.esd
korvan-convert.exe
korvan-convert.html"
names=$(unzip -Z1 "$zip" | LC_ALL=C sort)
[ "$names" = "$expected" ] || fail "the zip holds: $(echo $names)"
unzip -q "$zip" -d "$work/release"
cd "$work/release"

cmp -s demo.esd "$source_dir/examples/demo.esd" || fail "demo.esd is not examples/demo.esd"
# Windows text: every line ends in CR LF; otherwise the source's lines.
for pair in CHANGELOG.txt:data/doc/changelog LICENCE.txt:data/doc/copyright; do
  cmp -s <(sed 's/$/\r/' "$source_dir/${pair#*:}") "${pair%%:*}" ||
    fail "${pair%%:*} is not ${pair#*:} with CR LF line ends"
done
[ "$(grep -c $'\r$' README.txt)" = "$(wc -l <README.txt)" ] || fail "README.txt has a line without CR LF"
grep -q "^Version $version"$'\r$' README.txt || fail "README.txt names no version $version"
for topic in "Dropping recordings on it" "From a console" "Formats" "Exit statuses"; do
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

# The resources.
exe=korvan-convert.exe
manifest=$(wrestool -x --raw --type=24 --name=1 "$exe")
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parseString(sys.stdin.buffer.read())' \
  <<<"$manifest" || fail "the manifest is no XML"
for setting in 'requestedExecutionLevel level="asInvoker"' \
  '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>' \
  '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>'; do
  grep -qF "$setting" <<<"$manifest" || fail "the manifest lacks $setting"
done
wrestool -x --type=group_icon "$exe" >"$work/icon.ico" 2>/dev/null || true
sizes=$(icotool -l "$work/icon.ico" 2>/dev/null | sed -nE 's/.*--width=([0-9]+).*/\1/p' | sort -n | tr '\n' ' ')
for side in 16 32 48 256; do
  [[ " $sizes" == *" $side "* ]] || fail "the icon has no ${side}x$side image (it has: $sizes)"
done
info=$(wrestool -x --raw --type=version "$exe" | iconv -f UTF-16LE -t UTF-8 2>/dev/null | tr -c '[:print:]' '\n' | grep -v '^$')
for value in "FileVersion $version" "ProductVersion $version" "ProductName Korvan File Converter" \
  "OriginalFilename korvan-convert.exe"; do
  grep -qxF "${value#* }" <<<"$(grep -A1 -xF "${value%% *}" <<<"$info")" ||
    fail "the version information lacks $value"
done
[ "$failed" -eq 0 ] && echo "check_release: $(basename "$zip") holds what it should"
exit "$failed"
