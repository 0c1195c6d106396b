# The Wine of a rig (sourced by the rig's scripts, with $rig set): a win32 prefix through Wine's
# 32-bit loader, or a win64 prefix through the 64-bit one for the 64-bit test build. The rig's
# folder remembers which (arch); LMT_WINEARCH chooses it at set-up.
rig_arch() {
  if [ -f "$rig/arch" ]; then cat "$rig/arch"; else echo "${LMT_WINEARCH:-win32}"; fi
}
export WINEARCH=$(rig_arch)
export WINEPREFIX=$rig/prefix WINEDEBUG=${WINEDEBUG:--all}
# Shortcuts that programs make stay inside the prefix (no menu entries for the host).
export WINEDLLOVERRIDES="gphoto2.ds=d;sane.ds=n;mscoree,mshtml=;winemenubuilder.exe=d"
# A rig as 64-bit Windows is (rig.sh): no TWAIN_32.DLL, neither the prefix's nor Wine's builtin.
if [ -f "$rig/no-twain32" ]; then WINEDLLOVERRIDES="$WINEDLLOVERRIDES;twain_32="; fi
if [ "$WINEARCH" = win64 ]; then
  # Debian's wine starter takes the 32-bit loader whenever it is installed.
  WINE=/usr/lib/wine/wine64
  export WINELOADER=$WINE
else
  WINE=wine
fi
