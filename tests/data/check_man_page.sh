#!/usr/bin/env bash
# check_man_page.sh PROGRAM MANPAGE [ABSENT [ABSENT_FORMATS]]: every subcommand, option, format and exit status
# that PROGRAM --help (and PROGRAM SUBCOMMAND --help) lists has its entry in the
# man page, and the man page has no entry for anything the program lacks. The
# options of a subcommand belong to the man page's subsection named after it,
# the others to OPTIONS; each entry is the tag line of a .TP paragraph. ABSENT
# names the subcommands this build leaves out (plot without the window), which
# the page still documents, and ABSENT_FORMATS the formats it does not write
# (xlsx without libxlsxwriter). The formats are the tags of the FORMATS section.
set -euo pipefail
source "$(dirname "$0")/help_text.sh"
program=$1
page=$2
absent=${3:-}
absent_formats=${4:-}
failed=0

# The page as plain text: roff's minus signs, font changes and quotes removed.
plain=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\(..//g' -e 's/"//g' "$page")

# The lines of the part that begins with a line matching START and ends before
# the next .SH or .SS.
part() {
  awk -v start="$1" '$0 ~ start { inside = 1; next } inside && /^\.S[HS]/ { inside = 0 } inside' <<<"$plain"
}

# The options named on the tag lines of the .TP paragraphs read from standard input.
tagged_options() {
  awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' | grep -oE '(^|[ ,])--?[A-Za-z0-9][-A-Za-z0-9]*' |
    sed 's/^[ ,]//' | sort -u || true
}

tagged_numbers() {
  awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' | awk '{ print $2 }' | grep -E '^[0-9]+$' | sort -u || true
}

# compare WHAT EXPECTED ACTUAL
compare() {
  local missing extra
  missing=$(comm -23 <(echo "$2") <(echo "$3") | grep . || true)
  extra=$(comm -13 <(echo "$2") <(echo "$3") | grep . || true)
  if [ -n "$missing" ]; then
    echo "$page: $1: no entry for $(paste -sd " " <<<"$missing"), which --help lists" >&2
    failed=1
  fi
  if [ -n "$extra" ]; then
    echo "$page: $1: an entry for $(paste -sd " " <<<"$extra"), which --help does not list" >&2
    failed=1
  fi
}

help=$("$program" --help)
compare "OPTIONS" "$(help_options <<<"$help")" "$(part '^[.]SH OPTIONS' | tagged_options)"
statuses=$(help_exit_statuses <<<"$help")
if [ -n "$statuses" ]; then
  compare "EXIT STATUS" "$statuses" "$(part '^[.]SH EXIT STATUS' | tagged_numbers)"
fi

subcommands=$(help_subcommands <<<"$help")
documented=$(grep -E '^\.SS ' <<<"$plain" | awk '{ print $2 }' | sort -u || true)
if [ -n "$subcommands" ]; then
  compare "COMMANDS" "$({ echo "$subcommands"; for a in $absent; do echo "$a"; done; } | sort -u)" "$documented"
fi
for sub in $subcommands; do
  compare "subsection $sub" "$("$program" "$sub" --help | help_options)" \
    "$(part "^[.]SS $sub( |\$)" | tagged_options)"
done
if grep -qx 'export' <<<"$subcommands"; then
  formats=$("$program" export --help | help_formats)
  compare "FORMATS" "$({ echo "$formats"; for f in $absent_formats; do echo "$f"; done; } | sort -u)" \
    "$(part '^[.]SH FORMATS' | awk 'tag { print $2; tag = 0 } /^\.TP/ { tag = 1 }' | sort -u)"
fi

[ "$failed" -eq 0 ] && echo "$page: in step with $(basename "$program") --help"
exit "$failed"
