#!/usr/bin/env bash
# check_installer.sh INSTALLER: the installer under Wine, in a prefix of its
# own, installs silently (/S) for every user and, with /CurrentUser, for the
# user alone: both programs in one folder (Program Files, or the user's own
# programs folder), the Start-menu shortcut, the .esd file type with its icon
# and the window in "Open with", the entry in Apps & features; the installed
# programs run; the uninstaller named there (/S) removes every file and key,
# and after a restart the prefix holds what it held before.
set -euo pipefail
installer=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/check-installer.XXXXXX")
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
unset DISPLAY WAYLAND_DISPLAY
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
# Runs a Windows program and waits for every process it started (the
# uninstaller runs on from a copy of itself).
run() {
  wine "$@"
  wineserver -w
}
run wineboot -i >/dev/null 2>&1
# The prefix as a restart leaves it: the uninstaller's copy of itself in the
# temporary folder is gone then, though Wine leaves its empty folder, which
# Windows removes with it.
snapshot() {
  run wineboot -r >/dev/null 2>&1
  (cd "$WINEPREFIX/drive_c" && find . | grep -vE '^\./users/[^/]+/Temp/~nsu[0-9]+\.tmp$' | LC_ALL=C sort)
}
snapshot >"$work/before"

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\KorvanFileConverter'
query() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
default() { wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_[A-Z_]* *//p'; }

for mode in AllUsers CurrentUser; do
  if [ "$mode" = AllUsers ]; then
    root=HKLM
    folder='C:\Program Files\Korvan File Converter'
    shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Korvan File Converter.lnk"
    arguments=(/S)
  else
    root=HKCU
    folder="$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')\\Programs\\Korvan File Converter"
    shortcut="$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")/Microsoft/Windows/Start Menu/Programs/Korvan File Converter.lnk"
    arguments=(/S /CurrentUser)
  fi
  run "$installer" "${arguments[@]}" || fail "$mode: the installer failed"
  unix=$(winepath -u "$folder")
  for file in korvan-file-converter.exe korvan-convert.exe uninstall.exe Qt6Core.dll \
    platforms/qwindows.dll THIRD-PARTY-NOTICES.txt README.txt demo.esd; do
    [ -f "$unix/$file" ] || fail "$mode: $folder has no $file"
  done
  [ -f "$shortcut" ] || fail "$mode: no Start-menu shortcut $shortcut"
  version=$(run "$unix/korvan-convert.exe" --version 2>/dev/null | tr -d '\r' || true)
  [[ "$version" == "korvan-convert "* ]] || fail "$mode: the installed korvan-convert.exe --version: $version"

  key="$root\\$uninstall_key"
  [ "$(query "$key" DisplayName)" = "Korvan File Converter" ] || fail "$mode: no entry in Apps & features"
  [ "$(query "$key" InstallLocation)" = "$folder" ] || fail "$mode: InstallLocation is $(query "$key" InstallLocation)"
  classes="$root\\Software\\Classes"
  [ "$(default "$classes\\.esd")" = "Korvan.Recording" ] || fail "$mode: .esd is not Korvan.Recording"
  wine reg query "$classes\\.esd\\OpenWithProgids" /v Korvan.Recording >/dev/null 2>&1 ||
    fail "$mode: the window is not in .esd's Open with"
  [ "$(default "$classes\\Korvan.Recording\\DefaultIcon")" = "\"$folder\\korvan-file-converter.exe\",0" ] ||
    fail "$mode: the type's icon is $(default "$classes\\Korvan.Recording\\DefaultIcon")"
  [ "$(default "$classes\\Korvan.Recording\\shell\\open\\command")" = "\"$folder\\korvan-file-converter.exe\" \"%1\"" ] ||
    fail "$mode: the type opens with $(default "$classes\\Korvan.Recording\\shell\\open\\command")"

  # As Apps & features removes it.
  uninstall=$(query "$key" QuietUninstallString)
  [[ "$uninstall" == *' /S' ]] || fail "$mode: the quiet uninstall is $uninstall"
  program=${uninstall#\"}
  program=${program%%\"*}
  run "$program" "/$mode" /S || fail "$mode: the uninstaller failed"
  [ -e "$unix" ] && fail "$mode: $folder is still there: $(ls -A "$unix" | head)"
  [ -e "$shortcut" ] && fail "$mode: the shortcut is still there"
  wine reg query "$key" >/dev/null 2>&1 && fail "$mode: the Apps & features entry is still there"
  for left in "$classes\\.esd" "$classes\\Korvan.Recording" "$classes\\Applications\\korvan-file-converter.exe"; do
    wine reg query "$left" >/dev/null 2>&1 && fail "$mode: $left is still there"
  done
done

snapshot >"$work/after"
diff "$work/before" "$work/after" >"$work/files.diff" || fail "the prefix's files differ: $(head -n 20 "$work/files.diff")"
grep -il korvan "$WINEPREFIX"/*.reg && fail "the registry still names the program"
[ "$failed" -eq 0 ] && echo "check_installer: $(basename "$installer") installs and uninstalls silently, leaving nothing"
exit "$failed"
