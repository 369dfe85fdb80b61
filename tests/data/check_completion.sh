#!/usr/bin/env bash
# check_completion.sh PROGRAM COMPLETION [ABSENT]: the bash completion of
# korvan-convert, sourced into this shell as bash-completion would, offers what
# PROGRAM --help lists and completes recordings, outputs and numbers as a user
# types them. ABSENT names the subcommands this build leaves out (plot without
# the window), which the completion still offers. The formats it offers are
# those the program lists, asked of the program found on PATH, as a user's
# shell would: PROGRAM's own.
set -uo pipefail
source "$(dirname "$0")/help_text.sh"
program=$1
source "$2" || exit 1
absent=${3:-}
PATH="$(cd "$(dirname "$program")" && pwd):$PATH"
failed=0

# The candidates for the last word of the command line given, one a line, sorted.
candidates() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _korvan_convert
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# expect "CANDIDATES" WORD...: CANDIDATES as one line, space-separated.
expect() {
  local wanted=$1 got
  shift
  got=$(candidates "$@" | paste -sd ' ')
  if [ "$got" != "$wanted" ]; then
    echo "completing '$*': got '$got', expected '$wanted'" >&2
    failed=1
  fi
}

registered=$(complete -p korvan-convert 2>/dev/null)
[ "$registered" = "complete -F _korvan_convert korvan-convert" ] ||
  { echo "korvan-convert has no completion function: '$registered'" >&2; failed=1; }

# The words a user can type, as the program lists them.
help=$("$program" --help)
expect "$({ help_subcommands <<<"$help"; help_options <<<"$help"; for a in $absent; do echo "$a"; done; } | LC_ALL=C sort | paste -sd ' ')" korvan-convert ''
for sub in $(help_subcommands <<<"$help"); do
  expect "$("$program" "$sub" --help | help_options | LC_ALL=C sort | paste -sd ' ')" \
    korvan-convert "$sub" -
done
expect "export" korvan-convert ex
expect "--all" korvan-convert export demo.esd --al
expect "--raw --recursive" korvan-convert -q list --r

# Recordings are *.esd files in any case, and folders; names with blanks stay whole.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir out
touch demo.esd 'bench run.esd' OLD.ESD notes.csv chart.png
expect "OLD.ESD bench run.esd demo.esd out" korvan-convert list ''
expect "bench run.esd" korvan-convert export b
expect "out" korvan-convert plot o
# -o takes any file or folder; with --all only a folder; numbers are not completed.
expect "OLD.ESD bench run.esd chart.png demo.esd notes.csv out" korvan-convert export demo.esd -o ''
expect "out" korvan-convert export demo.esd --all -o ''
expect "OLD.ESD bench run.esd chart.png demo.esd notes.csv out" korvan-convert export demo.esd --all --format xlsx -o ''
expect "out" korvan-convert export demo.esd -f csv --all -o ''
# Formats by name, as the program lists those it writes.
expect "$("$program" export --help | help_formats | LC_ALL=C sort | paste -sd ' ')" \
  korvan-convert export demo.esd --format ''
expect "tidy" korvan-convert export demo.esd -f t
# A format's own options as NAME=VALUE, of the format chosen (every format's without one).
if "$program" export --help | help_formats | grep -qx xlsx; then
  expect "layout=auto layout=one-sheet" korvan-convert export demo.esd -f xlsx -O ''
  expect "layout=one-sheet" korvan-convert export demo.esd -O layout=o
fi
expect "" korvan-convert export demo.esd -f csv --option ''
expect "csv json text" korvan-convert stats demo.esd --format ''
expect "letter" korvan-convert report demo.esd --paper l
expect "" korvan-convert stats demo.esd --threshold ''
expect "" korvan-convert export demo.esd -j ''
expect "OLD.ESD bench run.esd chart.png demo.esd notes.csv out" korvan-convert stats demo.esd --all -o ''
expect "chart.png" korvan-convert plot demo.esd -o c
expect "" korvan-convert export demo.esd -r ''
expect "" korvan-convert plot demo.esd --width ''
expect "pdf png svg" korvan-convert plot demo.esd -f ''
expect "" korvan-convert plot demo.esd --events ''

[ "$failed" -eq 0 ] && echo "bash completion of korvan-convert: as expected"
exit "$failed"
