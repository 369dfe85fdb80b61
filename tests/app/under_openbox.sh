#!/usr/bin/env bash
# under_openbox.sh WIDTHxHEIGHT COMMAND...: runs COMMAND on a virtual X display
# of that size, with openbox managing its windows, and ends both afterwards.
# COMMAND's status is the script's.
#
# Nothing here waits on the clock: each step waits for the one before it to
# say it is ready, through a FIFO whose writer's exit ends the wait as well,
# so a step that fails is seen at once, however loaded the machine is.
set -euo pipefail
size=$1
shift
work=$(mktemp -d)
server=""
manager=""
cleanup() {
  # The manager first, and gone, before its display goes.
  if [ -n "$manager" ]; then
    kill "$manager" 2>/dev/null || true
    wait "$manager" 2>/dev/null || true
  fi
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display (never one a parallel run took) and writes its
# number once it takes connections. -noreset: a server resets when its last
# client leaves, dropping the connections on their way in, such as the
# window manager's.
mkfifo "$work/display"
Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.log" &
server=$!
if ! read -r display <"$work/display"; then
  echo "under_openbox.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"

# openbox runs its startup command once it manages the display; until then
# it holds the FIFO open, so that its end without it ends the wait too. Its
# own home, so that it neither reads nor writes the user's settings.
mkfifo "$work/managing"
# shellcheck disable=SC2016 # $MANAGING is the startup command's to expand
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  MANAGING="$work/managing" openbox --sm-disable --startup 'sh -c "echo >\"$MANAGING\""' \
  3<>"$work/managing" >"$work/openbox.log" 2>&1 &
manager=$!
if ! read -r _ <"$work/managing" ||
  ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "under_openbox.sh: openbox did not start" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
