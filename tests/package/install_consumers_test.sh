#!/usr/bin/env bash
# Installs the build into a DESTDIR and builds two host programs against that
# installation alone: a C program with pkg-config, and a CMake project with
# find_package(BreloOndex). Both must run with the installed library.
#   install_consumers_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dest="$work/root"
prefix=/usr

DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >"$work/install.log"
lib=$(dirname "$(find "$dest$prefix" -name 'libBreloOndex.so.4' | head -1)")
[ -n "$lib" ] || { echo "no libBreloOndex.so.4 installed"; exit 1; }
[ -L "$lib/libBreloOndex.so" ] || { echo "no development link libBreloOndex.so"; exit 1; }
[ "$(readlink "$lib/libBreloOndex.so.4")" = "libBreloOndex.so.$(sed -n 's/^Version: //p' "$lib/pkgconfig/breloondex.pc")" ] ||
  { echo "libBreloOndex.so.4 does not point at the versioned file"; exit 1; }
for f in include/breloondex.h include/ondex_events.h include/breloondex_version.h bin/ondex share/doc/BreloOndex/LICENSE \
         lib/udev/rules.d/60-breloondex.rules share/man/man1/ondex.1.gz; do
  [ -e "$dest$prefix/$f" ] || { echo "missing $prefix/$f"; exit 1; }
done

# pkg-config: the installed file, with the DESTDIR as its sysroot.
export PKG_CONFIG_PATH="$lib/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$dest"
flags=$(pkg-config --cflags --libs breloondex)
# shellcheck disable=SC2086
cc -Wall -Werror -o "$work/consumer-pc" "$source/tests/package/consumer/consumer.c" $flags
LD_LIBRARY_PATH="$lib" "$work/consumer-pc"
unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR

# CMake: find_package through the installed package files.
cmake -S "$source/tests/package/consumer" -B "$work/consumer-cmake" -G Ninja \
  -DCMAKE_PREFIX_PATH="$dest$prefix" -DCMAKE_C_FLAGS="-Wall -Werror" >"$work/cmake.log"
cmake --build "$work/consumer-cmake" >>"$work/cmake.log"
LD_LIBRARY_PATH="$lib" "$work/consumer-cmake/consumer"

# The client's drawing commands find their module in the installed library folder.
if [ -e "$dest$prefix/bin/lumetra" ]; then
  [ -e "$lib/lumetra/lumetra-gui.so" ] || { echo "no $lib/lumetra/lumetra-gui.so"; exit 1; }
  LD_LIBRARY_PATH="$lib" QT_QPA_PLATFORM=offscreen "$dest$prefix/bin/lumetra" render \
    "$source/tests/data/oma-public/lens_protocol/R360_3.oma" --png "$work/render.png"
  [ -s "$work/render.png" ] || { echo "installed lumetra render wrote no picture"; exit 1; }
fi
echo "ok"
