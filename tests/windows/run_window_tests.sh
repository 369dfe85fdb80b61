#!/usr/bin/env bash
# run_window_tests.sh PROGRAM: a Qt Test program of the Windows build under
# Wine, on the X display given, its report on standard output (Qt Test's own
# output does not reach a pipe there) and its status as this script's.
# WINEPREFIX names a prefix of the window tests' own: one whose Wine session
# began without a display draws no window.
set -uo pipefail
program=$(realpath "$1")
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
[ -n "${DISPLAY:-}" ] || { echo "run_window_tests: no X display" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/window-tests.XXXXXX")
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
cd "$(dirname "$program")" || exit 1
wine "$program" -o "$(winepath -w "$work/report.txt"),txt"
status=$?
cat "$work/report.txt" 2>/dev/null
exit "$status"
