#!/usr/bin/env bash
# Builds the Debian packages with CPack, checks them with lintian (no
# errors), unpacks them with dpkg -x and runs the programs from there.
#   debian_packages_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
version=$(sed -n 's/^#define BRELOONDEX_VERSION_STRING "\(.*\)"$/\1/p' "$build/driver/include/breloondex_version.h")
for name in libbreloondex4 libbreloondex-dev ondex lumetra breloondex-simulators; do
  ls "$work/out/${name}_${version}_"*.deb >/dev/null 2>&1 || { echo "no package $name"; ls "$work/out"; exit 1; }
done

# Dependencies are computed: the programs depend on the C library through
# dpkg-shlibdeps and on our library through the package relations.
depends=$(dpkg-deb -f "$work/out/ondex_${version}_"*.deb Depends)
case "$depends" in *libc6*) ;; *) echo "ondex: no computed dependency on libc6: $depends"; exit 1 ;; esac
case "$depends" in *"libbreloondex4 (= $version)"*) ;; *) echo "ondex: no dependency on libbreloondex4: $depends"; exit 1 ;; esac
depends=$(dpkg-deb -f "$work/out/lumetra_${version}_"*.deb Depends)
case "$depends" in *libqt6widgets6*) ;; *) echo "lumetra: no computed dependency on Qt: $depends"; exit 1 ;; esac

# lintian: warnings are allowed, errors are not.
# Its own temporary files go with the rest.
TMPDIR="$work" lintian --tag-display-limit 0 --fail-on error "$work/out/"*.deb >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; echo "lintian reported errors"; exit 1; }
grep -E "^E: " "$work/lintian.log" && exit 1

for deb in "$work/out/"*.deb; do dpkg -x "$deb" "$work/root"; done
lib=$(dirname "$(find "$work/root" -name 'libBreloOndex.so.4' | head -1)")
export LD_LIBRARY_PATH="$lib"
"$work/root/usr/bin/ondex" --version | grep -qx "ondex $version (library $version)" ||
  { echo "ondex --version"; "$work/root/usr/bin/ondex" --version; exit 1; }
"$work/root/usr/bin/lumetra" --version | grep -qE "^lumetra $version \(release [0-9]{2}\.[0-9]{2}\.[0-9]{4}\)$" ||
  { echo "lumetra --version"; "$work/root/usr/bin/lumetra" --version; exit 1; }
"$work/root/usr/bin/ondex" list >"$work/list.txt"
grep -qE "^13 +Generic OMA" "$work/list.txt" || { cat "$work/list.txt"; exit 1; }
# render loads the window and picture module from the package's library folder.
module=$(cd "$work/root" && find usr/lib -path '*/lumetra/lumetra-gui.so')
[ -n "$module" ] || { echo "lumetra: no lumetra-gui.so under usr/lib/*/lumetra"; exit 1; }
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/lumetra" render \
  "$source/tests/data/oma-public/lens_protocol/R360_3.oma" --png "$work/render.png"
[ "$(head -c 8 "$work/render.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "no PNG"; exit 1; }
grep -qF "file=$work/root/$module " "$work"/ld.* || { echo "render did not load $module"; exit 1; }
"$work/root/usr/bin/tracersim" --help >/dev/null
echo "ok"
