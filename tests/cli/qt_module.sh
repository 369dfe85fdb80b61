#!/usr/bin/env bash
# qt_module.sh KORVAN-CONVERT RECORDING: the program starts without Qt, which
# its module brings for plot and report alone, and without libxlsxwriter,
# which the workbook's module brings for a workbook; a program without its
# modules says so for those and still lists and exports the CSV.
set -u
program=$1
recording=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/qt_module.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if readelf -d "$program" | grep -q 'NEEDED.*libQt6'; then
  fail "korvan-convert needs Qt: $(readelf -d "$program" | grep -o 'libQt6[^]]*' | xargs)"
fi
# list and export load nothing of Qt as they run.
LD_DEBUG=files "$program" list "$recording" >/dev/null 2>"$work/loaded" || fail "list failed"
grep -q 'libQt6' "$work/loaded" && fail "list loads Qt: $(grep -o 'libQt6[^ ]*' "$work/loaded" | sort -u | xargs)"
# Nor anything of the workbook.
if readelf -d "$program" | grep -q 'NEEDED.*libxlsxwriter'; then
  fail "korvan-convert needs libxlsxwriter"
fi
grep -qE 'libxlsxwriter|libcrypto|korvan-convert-workbook' "$work/loaded" &&
  fail "list loads the workbook: $(grep -oE '(libxlsxwriter|libcrypto|korvan-convert-workbook)[^ ]*' "$work/loaded" | sort -u | xargs)"
# A workbook loads its module, and the program's core serves it.
LD_DEBUG=files "$program" export "$recording" -r 1 --format xlsx -o "$work/one.xlsx" -q 2>"$work/loaded" ||
  fail "export of a workbook failed"
grep -q 'korvan-convert-workbook.so' "$work/loaded" || fail "a workbook's export does not load its module"
unzip -tq "$work/one.xlsx" >/dev/null || fail "the workbook is no zip"
# plot loads it.
LD_DEBUG=files "$program" plot "$recording" -r 6 -o "$work/chart.png" -q 2>"$work/loaded" ||
  fail "plot failed"
grep -q 'korvan-convert-qt.so' "$work/loaded" || fail "plot does not load the module"

# The program alone, away from its module.
cp "$program" "$work/korvan-convert"
"$work/korvan-convert" plot "$recording" -r 6 -o "$work/alone.png" -q 2>"$work/err"
status=$?
[ "$status" -eq 6 ] || fail "plot without its module: exit status $status, not 6"
grep -q 'cannot load the module of plot and report (' "$work/err" ||
  fail "plot without its module says: $(cat "$work/err")"
[ -e "$work/alone.png" ] && fail "plot without its module wrote a picture"
"$work/korvan-convert" report "$recording" -o "$work/alone.pdf" -q 2>/dev/null
status=$?
[ "$status" -eq 6 ] || fail "report without its module: exit status $status, not 6"
"$work/korvan-convert" list "$recording" >/dev/null || fail "list without the module"
"$work/korvan-convert" export "$recording" -r 1 -o "$work/one.csv" -q || fail "export without the module"
"$work/korvan-convert" export "$recording" -r 1 --format xlsx -o "$work/alone.xlsx" -q 2>"$work/err"
status=$?
[ "$status" -eq 6 ] || fail "a workbook without its module: exit status $status, not 6"
grep -q 'cannot load the module of the workbook (' "$work/err" ||
  fail "a workbook without its module says: $(cat "$work/err")"
[ -e "$work/alone.xlsx" ] && fail "a workbook without its module was written"

[ "$failures" -eq 0 ]
