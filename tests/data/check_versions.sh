#!/usr/bin/env bash
# check_versions.sh VERSION METAINFO CHANGELOG: the newest release of the
# metainfo and the newest changelog entry are the project's version, so the
# package never ships a history that stops short of itself.
set -euo pipefail
version=$1
failed=0
newest_release=$(grep -oE '<release [^>]*version="[^"]+"' "$2" | head -n 1 | sed -E 's/.*version="([^"]+)".*/\1/')
if [ "$newest_release" != "$version" ]; then
  echo "$2: newest release is '$newest_release', the project is $version" >&2
  failed=1
fi
newest_entry=$(head -n 1 "$3" | sed -nE 's/^[^ ]+ \(([^)]+)\).*/\1/p')
if [ "$newest_entry" != "$version" ]; then
  echo "$3: newest entry is '$newest_entry', the project is $version" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "metainfo and changelog are at $version"
exit "$failed"
