#!/usr/bin/env bash
# Each edition's installer in a fresh prefix of its own: a silent install puts the build's files
# where TWAIN sources live, registers the uninstaller, and the installed module acquires the
# samples through the Source Manager; an upgrade keeps the user's COM port; a silent uninstall
# leaves nothing behind. With the Working Group's Source Manager at TWAINDSM, the module is found
# and opened where the installer put it; without it, through Wine's Source Manager slot. First,
# the first edition's installer and uninstaller are walked page by page (PAGES, a screenshot of
# each page in LMT_ARTEFACTS), over another edition installed before, which the installer names
# and replaces; and the version VERSION is checked where users read it. Each silent uninstall runs
# in place and is checked at once: it has finished when it returns, with the user's thumbnail
# cache and the debug log gone and anything else of the user's left alone.
# With LMT_INSTALLER_WIN64 naming the 64-bit build (and LMT_TWAINDSM64 its Source Manager), the
# prefix is a win64 one, as 64-bit Windows is: the installer puts the 64-bit module beside the
# 32-bit one, the 64-bit manager finds and uses it with the settings and samples of the 32-bit
# folder, and the uninstaller removes both (the pages are walked in the 32-bit run only).
#   installer_wine.sh WIN-BUILD WORKDIR TWAINDSM VERSION PAGES EDITION...
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=$(realpath -m "$1"); work=$(realpath -m "$2"); twaindsm=$3; version=$4; pages=$5; shift 5
rig=$work/rig
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }
run() { "$here/../wine/wine-run.sh" "$rig" "$@"; }
. "$here/../../scripts/editions.sh"
# The product name of an edition, as its built module DS carries it (empty when it does not).
product_of() { edition_row "$1" && strings -el "$2" | grep -m1 -xF "$edition_product"; }
# The rig keeps a persistent server, so programs are waited for as they end (wine returns then).
wait_server() { :; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\LMT_32'

win64=${LMT_INSTALLER_WIN64:-}
if [ -n "$win64" ]; then
  export LMT_WINEARCH=win64; win64=$(realpath -m "$win64")
  # A 32-bit installer's entry, seen from a 64-bit program.
  uninstall_key='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\LMT_32'
fi
rm -rf "$work"; mkdir -p "$work"
trap '"$here/../wine/rig.sh" stop "$rig" >/dev/null 2>&1' EXIT
"$here/../wine/rig.sh" setup "$rig" >/dev/null || exit 1
folder=$rig/prefix/drive_c/windows/twain_32/LMT_32
folder64=$rig/prefix/drive_c/windows/twain_64/LMT_32
menus="$rig/prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
if [ -z "$win64" ]; then
has() { grep -qF -- "$2" "$1"; }
mkdir -p "${LMT_ARTEFACTS:-$work}"

# The version users and support read: the module's and the installers' version blocks.
for edition in "$@"; do
  for file in "$win/editions/$edition/LMT_32.ds" "$win/installers/LMT_32-$edition-setup.exe"; do
    info=$(python3 "$here/version_info.py" "$file")
    check "${file##*/} ($edition) is version $version" \
      '[ "$info" = "$(printf "fixed-file %s.0\nfixed-product %s.0\nFileVersion %s\nProductVersion %s" \
          "$version" "$version" "$version" "$version")" ]' || echo "$info"
  done
done

# The first edition's pages, as a user meets them, over the second edition installed before.
edition=$1
product=$(product_of "$edition" "$win/editions/$edition/LMT_32.ds")
name="$product TWAIN Driver"
other=${2:-}
other_name=
if [ -n "$other" ]; then
  other_name="$(product_of "$other" "$win/editions/$other/LMT_32.ds") TWAIN Driver"
  run "$win/installers/LMT_32-$other-setup.exe" /S; wait_server
  check "another edition is installed first, with its Start menu entries" '[ -f "$menus/$other_name/$other_name User Guide.lnk" ]'
fi
# Runs PROGRAM and walks its pages, captioned TITLE, into $p (screenshots NAME-NN.png); $walked
# is the walk's result.
walk() {
  local program=$1 title=$2 shots=$3 started
  p=$work/$shots.txt
  echo "== $edition: the pages of ${program##*/}"
  run "$program" &
  started=$!
  run "$pages" "$title" "$shots" >"$p" 2>&1
  walked=$?
  wait $started
  cat "$p"
}

walk "$win/installers/LMT_32-$edition-setup.exe" "$name Setup" "installer-$edition"
check "the installer's pages end with its finish page" '[ $walked -eq 0 ] && has "$p" "Open the user guide"'
check "the welcome page names the product and its version" 'has "$p" "Welcome to the $name $version Setup"'
check "the folder page shows the TWAIN folder, read-only, with no Browse" \
  'has "$p" "Edit 1019 (read-only): C:\windows\twain_32\LMT_32" && ! has "$p" "Browse"'
check "the progress page ends completed" 'has "$p" ": Completed"'
screens=4
if [ -n "$other" ]; then
  screens=5
  check "the installer names the edition it replaces, first" \
    'grep -A3 "^page 01 message" "$p" | grep -qF "The $other_name (the driver of another camera) is installed. The $name replaces it"'
  check "the replaced edition's Start menu entries are gone" '[ ! -e "$menus/$other_name" ]'
fi
check "every page has its screenshot" '[ "$(grep -c "^screenshot " "$p")" -eq $screens ]'
check "the installer put the driver in place" '[ -f "$folder/LMT_32.ds" ] && [ -f "$folder/guide.html" ]'
check "the Start menu has the guide and the uninstaller" \
  '[ -f "$menus/$name/$name User Guide.lnk" ] && [ -f "$menus/$name/Uninstall $name.lnk" ]'
check "the uninstall entry gives the version" \
  'run reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d "\r" | grep -qE "DisplayVersion +REG_SZ +${version//./\\.}$"'
entry=$(run reg query "$uninstall_key" 2>/dev/null | tr -d '\r')
check "the uninstall entry is this edition's alone, with an icon and a size" \
  'grep -qE "DisplayName +REG_SZ +$name$" <<<"$entry" && grep -qE "DisplayIcon +REG_SZ +\"C:\\\\windows\\\\twain_32\\\\LMT_32\\\\uninstall.exe\",0$" <<<"$entry" &&
   size=$(sed -n "s/.*EstimatedSize *REG_DWORD *0x\([0-9a-f]*\).*/\1/p" <<<"$entry") && [ -n "$size" ] && [ $((16#$size)) -gt 100 ]' ||
  echo "$entry"

walk "$folder/uninstall.exe" "$name Uninstall" "uninstaller-$edition"
check "the uninstaller's pages end with its finish page" '[ $walked -eq 0 ] && has "$p" "has been uninstalled"'
check "the confirm page shows the folder" 'has "$p" "Uninstalling from:" && has "$p" "(read-only): C:\windows\twain_32\LMT_32\\"'
check "the uninstaller asks whether to keep the settings" 'has "$p" "Keep your settings"'
check "every uninstaller page has its screenshot" '[ "$(grep -c "^screenshot " "$p")" -eq 4 ]'
for _ in $(seq 1 50); do [ -e "$folder/LMT_32.ds" ] || break; sleep 0.2; done
check "kept settings are all that stays" '[ "$(ls "$folder")" = LMT_32.src ]'
check "the Start menu entries are gone" '[ ! -e "$menus/$name" ]'
check "the uninstall entry is gone after the pages" '! run reg query "$uninstall_key" >/dev/null 2>&1'
rm -rf "$folder"
fi

cache=$rig/prefix/drive_c/users/$(whoami)/AppData/Local/LMT_32/Thumbnails
for edition in "$@"; do
  build=$win/editions/$edition
  product=$(product_of "$edition" "$build/LMT_32.ds")
  echo "== $edition ($product)"
  run "$win/installers/LMT_32-$edition-setup.exe" /S; wait_server

  same=1
  for f in LMT_32.ds LMT_32.ini LMT_32.src; do cmp -s "$build/$f" "$folder/$f" || same=0; done
  cmp -s "$win/docs/guide.html" "$folder/guide.html" || same=0
  for f in "$build"/SAMPLES/*; do cmp -s "$f" "$folder/SAMPLES/${f##*/}" || same=0; done
  check "$edition: the build's files are installed byte for byte" '[ $same = 1 ]'
  check "$edition: the uninstaller is installed" '[ -f "$folder/uninstall.exe" ]'
  if [ -n "$win64" ]; then
    check "$edition: the 64-bit module is installed beside it, byte for byte, and nothing else" \
      'cmp -s "$win64/editions/$edition/LMT_32.ds" "$folder64/LMT_32.ds" && [ "$(ls "$folder64")" = LMT_32.ds ]'
  else
    check "$edition: no 64-bit module on 32-bit Windows" '[ ! -e "$folder64" ]'
  fi
  # On a loaded machine the first query has come back without the entry: ask again for a few seconds.
  entry=
  for _ in $(seq 1 25); do
    entry=$(run reg query "$uninstall_key" 2>/dev/null | tr -d '\r')
    grep -q QuietUninstallString <<<"$entry" && break
    sleep 0.2
  done
  check "$edition: the uninstall entry names the product" 'grep -qE "DisplayName +REG_SZ +$product TWAIN Driver$" <<<"$entry"'
  check "$edition: the uninstall entry gives the version" 'grep -qE "DisplayVersion +REG_SZ +${version//./\\.}$" <<<"$entry"'
  check "$edition: the uninstall entry has a quiet uninstall" 'grep -q "QuietUninstallString.*uninstall.exe\" /S" <<<"$entry"'

  if [ "$edition" = "$1" ]; then
    # The installed module acquires the samples: found where the installer put it by the Working
    # Group's Source Manager, or else copied from the install folder into Wine's Source Manager slot.
    out=$work/acquired
    manager=()
    if [ -f "$twaindsm" ]; then
      manager=(--manager "$twaindsm")
      echo "opening the installed module through $twaindsm"
    else
      echo "no Working Group Source Manager at $twaindsm: the installed module goes into Wine's slot"
      cp "$folder/LMT_32.ds" "$rig/prefix/drive_c/windows/twain_32/sane.ds"
    fi
    run "$win/tools/twainapp/twainapp.exe" "${manager[@]}" acquire "$out" --pc --pictures 2 >"$work/acquire.txt" 2>&1
    rc=$?
    check "$edition: the installed module acquires the samples" '[ $rc -eq 0 ] && [ -f "$out/picture_02.bmp" ]' ||
      cat "$work/acquire.txt"
    if [ -n "$win64" ] && [ ! -f "${LMT_TWAINDSM64:-}" ]; then
      # Without the Working Group's 64-bit manager no 64-bit application can reach a source.
      echo "no 64-bit Working Group Source Manager at '${LMT_TWAINDSM64:-}': the 64-bit acquisition is not tried"
    elif [ -n "$win64" ]; then
      # A 64-bit application through the 64-bit manager: only the 64-bit module can serve it.
      out64=$work/acquired64
      run "$win64/tools/twainapp/twainapp.exe" --manager "${LMT_TWAINDSM64:-}" acquire "$out64" --pc --pictures 2 \
        >"$work/acquire64.txt" 2>&1
      rc=$?
      check "$edition: a 64-bit application acquires the samples through the installed 64-bit module" \
        '[ $rc -eq 0 ] && cmp -s "$out/picture_02.bmp" "$out64/picture_02.bmp"' || cat "$work/acquire64.txt"
    fi

    # An upgrade over a changed COM port keeps it, and replaces the module.
    printf '\r\n[%s]\r\nCom=3\r\n' "$product" >>"$folder/LMT_32.src"
    printf 'old' >"$folder/LMT_32.ds"
    [ -n "$win64" ] && printf 'old' >"$folder64/LMT_32.ds"
    run "$win/installers/LMT_32-$edition-setup.exe" /S; wait_server
    check "$edition: an upgrade keeps the stored COM port" 'grep -q "^Com=3" "$folder/LMT_32.src"'
    check "$edition: an upgrade replaces the module" 'cmp -s "$build/LMT_32.ds" "$folder/LMT_32.ds"'
    [ -n "$win64" ] && check "$edition: an upgrade replaces the 64-bit module" \
      'cmp -s "$win64/editions/$edition/LMT_32.ds" "$folder64/LMT_32.ds"'
  fi

  # What the driver made for the user: thumbnail cache entries (one being written) and the debug
  # log; in the first edition's run also a file of the user's own in the cache folder.
  mkdir -p "$cache"
  printf 'entry' >"$cache/0123456789ABCDEF.thc"; printf 'aside' >"$cache/FEDCBA9876543210.tmp"
  printf 'log' >"$rig/prefix/drive_c/twsrc.log"
  [ "$edition" = "$1" ] && printf 'mine' >"$cache/notes.txt"
  # Run in place, the silent uninstall has finished when it returns: checked at once. Only its own
  # running file may wait for the next restart (Wine does not let a running program be moved), and
  # with it the folder.
  run "$folder/uninstall.exe" /S '_?=C:\windows\twain_32\LMT_32'
  check "$edition: a silent uninstall in place has removed every other installed file when it returns" \
    '[ ! -e "$folder" ] || [ "$(ls -A "$folder")" = uninstall.exe ]'
  check "$edition: no 64-bit module is left" '[ ! -e "$folder64" ]'
  check "$edition: the uninstall entry is gone" '! run reg query "$uninstall_key" >/dev/null 2>&1'
  check "$edition: the Start menu entries are gone" '[ ! -e "$menus/$product TWAIN Driver" ]'
  check "$edition: the debug log is gone with the settings" '[ ! -e "$rig/prefix/drive_c/twsrc.log" ]'
  if [ "$edition" = "$1" ]; then
    check "$edition: the thumbnail cache's entries are gone, the user's own file stays" \
      '[ "$(ls -A "$cache")" = notes.txt ]'
    rm -rf "${cache%/*}"
  else
    check "$edition: the thumbnail cache and its folders are gone" '[ ! -e "${cache%/*}" ]'
  fi
  # Installed again at once, and removed with a plain /S, which ends a moment after it returns.
  run "$win/installers/LMT_32-$edition-setup.exe" /S; wait_server
  check "$edition: installing right after the uninstall in place puts the driver in place" \
    '[ -f "$folder/LMT_32.ds" ] && [ -f "$folder/uninstall.exe" ]'
  run "$folder/uninstall.exe" /S; wait_server
  for _ in $(seq 1 50); do [ -e "$folder" ] || break; sleep 0.2; wait_server; done
  check "$edition: a silent uninstall removes every installed file and the folder" '[ ! -e "$folder" ]'
  check "$edition: no 64-bit module is left after it" '[ ! -e "$folder64" ]'
  check "$edition: the uninstall entry is gone after it" '! run reg query "$uninstall_key" >/dev/null 2>&1'
  rm -f "$rig/prefix/drive_c/windows/twain_32/sane.ds"
done
exit $((failures > 0))
