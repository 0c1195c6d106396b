#!/usr/bin/env bash
# Builds a static libjpeg-turbo from Debian's source package, once per build tree: for 32-bit
# Windows with our toolchain file, or natively with "-" and extra CMake arguments (the fuzz build).
#   build-libjpeg-turbo.sh WORKDIR TOOLCHAIN_FILE|- [--transform-only] [CMAKE_ARGS...]
# The source comes through a private apt configuration in WORKDIR (the deb-src lines mirror the
# machine's own deb lines); the system's apt configuration is only read. The result is installed
# in WORKDIR/install and reused while it is complete. Beside the library, WORKDIR/install/transform
# holds the package's own lossless transform code (transupp.c and the headers it needs), which our
# build compiles; --transform-only configures the source for this machine and installs only that
# (native builds link Debian's libjpeg62-turbo, which exports what transupp.c calls).
set -euo pipefail
work=$(realpath -m "$1")
toolchain_args=()
[ "$2" = "-" ] || toolchain_args=(-DCMAKE_TOOLCHAIN_FILE="$(realpath "$2")" -DCMAKE_CROSSCOMPILING_EMULATOR=)
shift 2
transform_only=
if [ "${1:-}" = --transform-only ]; then transform_only=1; shift; fi
install=$work/install
transform_done() { [ -f "$install/transform/transupp.c" ] && [ -f "$install/transform/jpegint.h" ] && [ -f "$install/transform/jconfigint.h" ]; }
if transform_done; then
  [ -n "$transform_only" ] && exit 0
  [ -f "$install/lib/libjpeg.a" ] && [ -f "$install/include/jpeglib.h" ] && exit 0
fi

mkdir -p "$work/apt/sources" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"
rm -f "$work/apt/sources/"*

# deb-src twins of the machine's deb sources.
n=0
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  sed -E 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$f" >"$work/apt/sources/src$n.sources"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  grep -E '^deb[[:space:]]' "$f" | sed -E 's/^deb[[:space:]]/deb-src /' >"$work/apt/sources/src$n.list" || true
done
[ "$n" -gt 0 ] || { echo "libjpeg-turbo: no apt sources found" >&2; exit 1; }

apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/sources"
          -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
          -o APT::Sandbox::User=root -q)
apt-get "${apt_opts[@]}" update >"$work/apt-update.log" 2>&1
(cd "$work/src" && rm -rf libjpeg-turbo-* && apt-get "${apt_opts[@]}" source libjpeg-turbo >"$work/apt-source.log" 2>&1)
srcdir=$(find "$work/src" -maxdepth 1 -mindepth 1 -type d -name 'libjpeg-turbo-*' | head -1)
[ -n "$srcdir" ] || { echo "libjpeg-turbo: source package not unpacked (see $work/apt-source.log)" >&2; exit 1; }

cmake -S "$srcdir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "${toolchain_args[@]}" "$@" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
  -DCMAKE_ASM_NASM_COMPILER=nasm -DCMAKE_INSTALL_PREFIX="$install" -DCMAKE_INSTALL_LIBDIR=lib \
  -DCMAKE_INSTALL_INCLUDEDIR=include >"$work/configure.log" 2>&1
mkdir -p "$install/transform"
cp "$srcdir/transupp.c" "$srcdir/transupp.h" "$srcdir/jinclude.h" "$srcdir/jpegcomp.h" "$srcdir/jpegint.h" \
   "$work/build/jconfigint.h" \
   "$install/transform/"
if [ -n "$transform_only" ]; then echo "libjpeg-turbo's transform code in $install/transform"; exit 0; fi
cmake --build "$work/build" --target jpeg-static -j8 >"$work/build.log" 2>&1
mkdir -p "$install/lib" "$install/include"
cp "$work/build/libjpeg.a" "$install/lib/libjpeg.a"
cp "$srcdir/jpeglib.h" "$srcdir/jmorecfg.h" "$srcdir/jerror.h" "$work/build/jconfig.h" "$install/include/"
echo "libjpeg-turbo built in $install"
