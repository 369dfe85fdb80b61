#!/usr/bin/env bash
# check_report.sh LINUX WINDOWS RECORDING: korvan-convert report of the Windows
# build (WINDOWS runs it under Wine) writes a PDF whose text is the Linux
# build's, but for the time it was made, and plot a PNG of the size asked for.
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
recording=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/check-report.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$recording" demo.esd
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
# The same arguments, the recording by the same relative name: only the
# program differs. The paper is said, since Wine's locale is not Linux's.
arguments=(report demo.esd --threshold 100V --threshold 2V/m --paper a4 -q)
"$linux" "${arguments[@]}" -o linux.pdf || fail "the Linux build's report failed"
"$windows" "${arguments[@]}" -o windows.pdf || fail "the Windows build's report failed"
# In the order it is drawn (-raw): the charts' labels, placed by their fonts'
# hinted heights, may stand a fraction of a point apart.
text() { pdftotext -raw -enc UTF-8 "$1" - | sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}/(when)/'; }
if [ "$failed" -eq 0 ]; then
  [ "$(pdfinfo windows.pdf | sed -n 's/^Pages: *//p')" = "$(pdfinfo linux.pdf | sed -n 's/^Pages: *//p')" ] ||
    fail "the PDFs have different page counts"
  diff <(text linux.pdf) <(text windows.pdf) >text.diff || fail "the text differs: $(head -n 20 text.diff)"
  grep -q '(when) by korvan-convert ' <(text windows.pdf) || fail "the report does not say when it was made"
fi
"$windows" plot demo.esd -r 6 -o chart.png --width 800 --height 400 -q || fail "plot failed"
file chart.png | grep -q 'PNG image data, 800 x 400' || fail "plot wrote no 800 by 400 PNG: $(file chart.png)"
[ "$failed" -eq 0 ] && echo "check_report: the Windows build's report reads as the Linux build's"
exit "$failed"
