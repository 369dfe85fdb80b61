#!/usr/bin/env bash
# check_window.sh FOLDER RECORDING [SCREENSHOT.png]: on the X display given
# (Wine draws its windows there), korvan-file-converter.exe from FOLDER opened
# on RECORDING shows its window titled "KORVAN FILE CONVERTER - NAME" and ends
# with status 0 when Windows asks it to close (WM_CLOSE). With SCREENSHOT, the
# screen with the window is kept there. WINEPREFIX names the prefix.
set -euo pipefail
folder=$(realpath "$1")
recording=$(realpath "$2")
screenshot=${3:-}
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
[ -n "${DISPLAY:-}" ] || { echo "check_window: no X display" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/check-window.XXXXXX")
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
cp "$recording" "$work/"
name=$(basename "$recording")
cd "$work"
wine "$folder/korvan-file-converter.exe" "$name" &
program=$!
# The window appears once the recording is listed; xdotool waits for it (the
# test's timeout bounds the wait).
title="KORVAN FILE CONVERTER - $name"
window=$(xdotool search --sync --name "^${title//./\\.}\$" | head -n 1)
echo "check_window: the window \"$title\" is shown ($window)"
if [ -n "$screenshot" ] && command -v import >/dev/null; then
  # Once drawn: xdotool's own wait for the window to be mapped.
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  import -window root "$screenshot"
fi
wine taskkill /IM korvan-file-converter.exe >/dev/null 2>&1
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the window ended with status $status" >&2; exit 1; }
echo "check_window: closed with status 0"
