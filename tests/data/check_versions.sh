#!/usr/bin/env bash
# check_versions.sh VERSION METAINFO CHANGELOG DESKTOP: the newest release of
# the metainfo and the newest changelog entry are the project's version, of
# the same date, so the package never ships a history that stops short of
# itself or contradicts itself; and the desktop entry's name is the
# metainfo's, so that menus and software centres call the program alike.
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
# The entry's trailer line: " -- NAME <MAIL>  Thu, 24 Dec 2026 15:00:00 +0000".
release_date=$(grep -oE '<release [^>]*date="[^"]+"' "$2" | head -n 1 | sed -E 's/.*date="([^"]+)".*/\1/')
trailer=$(grep -m 1 -E '^ -- ' "$3" | sed -E 's/.*>  //')
entry_date=$(date -u -d "$trailer" +%F 2>/dev/null || echo "'$trailer'")
if [ "$release_date" != "$entry_date" ]; then
  echo "$2: release $newest_release is dated $release_date, the changelog's entry $entry_date" >&2
  failed=1
fi
desktop_name=$(sed -n 's/^Name=//p' "$4")
metainfo_name=$(sed -nE 's|^  <name>(.*)</name>$|\1|p' "$2")
if [ "$desktop_name" != "$metainfo_name" ]; then
  echo "$4: named '$desktop_name', the metainfo '$metainfo_name'" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "metainfo and changelog are at $version of $release_date, named $metainfo_name"
exit "$failed"
