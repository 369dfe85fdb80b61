# shellcheck shell=bash
# What a --help text lists, read from standard input, one item a line. Sourced
# by the checks of the man pages and of the bash completion.

# help_section TITLE: the lines of the section "TITLE:" up to the next title.
help_section() {
  awk -v title="$1:" '$0 == title { inside = 1; next } inside && /^[^ ]/ { inside = 0 } inside'
}

# The options of the "Options:" section: "-r,--record INT=1" and "-h, --help"
# both give -r and --record (or -h and --help).
help_options() {
  help_section Options | awk '/^ +-/ {
    for (i = 1; i <= NF; i++) {
      n = split($i, names, ",")
      named = 0
      for (j = 1; j <= n; j++) if (names[j] ~ /^-/) { print names[j]; named = 1 }
      if (!named) break
    }
  }' | sort -u
}

help_subcommands() {
  help_section Subcommands | awk '/^ +[a-z]/ { print $1 }' | sort -u
}

# The formats of the "Formats:" section of an export's help: "  csv   the fixed CSV" gives csv.
help_formats() {
  help_section Formats | awk '/^ +[a-z]/ { print $1 }' | sort -u
}

help_exit_statuses() {
  help_section 'Exit status' | awk '/^ +[0-9]+ / { print $1 }' | sort -u
}
