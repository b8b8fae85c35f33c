#!/usr/bin/env bash
# The Debian packages as a distribution builds them and a user meets them:
# dpkg-buildpackage in a copy of the tree, lintian --pedantic, then the
# packages unpacked into a fresh root whose programs, host-program files and
# layout are checked. The last line is "package: N passed, N failed".
#   scripts/test-package.sh [--keep]    (--keep leaves the work folder)
set -uo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
keep=0
[ "${1:-}" = "--keep" ] && keep=1

# One fixed folder per user, and a second run waits for the first. Warnings
# are errors here as in the other suites (not in a distribution's build).
work="${TMPDIR:-/tmp}/ondex-package-$(id -u)"
mkdir -p "$work"
exec 9>"$work.lock"
flock 9
find "$work" -mindepth 1 -delete
[ $keep -eq 1 ] || trap 'rm -rf "$work"' EXIT

passed=0
failed=0
step() {
  local name=$1
  shift
  if "$@" >"$work/$name.log" 2>&1; then
    passed=$((passed + 1))
    echo "PASS $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    tail -n 60 "$work/$name.log"
  fi
}
finish() {
  echo "package: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

version=$(sed -n 's/^breloondex (\([^)]*\)).*/\1/p;q' "$source/debian/changelog")
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
packages=(libbreloondex4 libbreloondex-dev ondex lumetra breloondex-simulators)
src="$work/breloondex-$version"
root="$work/root"

# The tracked and new files, as a clean checkout has them.
copy_tree() {
  mkdir -p "$src" &&
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf -) | tar -xf - -C "$src"
}

# debhelper gives the build a HOME of its own: the compiler cache is named
# explicitly so that the build shares the user's. The build maps its own
# path to "." as the plain preset does, and debhelper sets LC_ALL: both stay
# out of the hash (scripts/test-all.sh says why), so that the build finds the
# plain tree's objects.
build_packages() {
  cd "$src" &&
    CCACHE_DIR="$(ccache -k cache_dir)" CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=1 CCACHE_IGNOREOPTIONS='-ffile-prefix-map=*' \
      CCACHE_SLOPPINESS=locale \
      PATH="/usr/lib/ccache:$PATH" \
      DEB_BUILD_OPTIONS="parallel=2" \
      ONDEX_CMAKE_EXTRA="-DONDEX_WERROR=ON" dpkg-buildpackage -us -uc -b &&
    for p in "${packages[@]}"; do
      [ -e "$work/${p}_${version}_${arch}.deb" ] || { echo "no package $p"; ls "$work"; return 1; }
    done
}

# No error and no warning; the remaining information tags are printed for
# the record.
run_lintian() {
  TMPDIR="$work" lintian --pedantic --display-info --tag-display-limit 0 \
    "$work/breloondex_${version}_${arch}.changes" >"$work/lintian.txt" 2>&1
  cat "$work/lintian.txt"
  ! grep -E '^(E|W): ' "$work/lintian.txt"
}

unpack() {
  for p in "${packages[@]}"; do dpkg-deb -x "$work/${p}_${version}_${arch}.deb" "$root" || return 1; done
}

# Every file lies where the multiarch layout puts it.
check_layout() {
  local bad
  bad=$(for p in "${packages[@]}"; do dpkg-deb -c "$work/${p}_${version}_${arch}.deb"; done |
    awk '{ print $6 }' | sed 's|^\./||' | grep -v '/$' |
    grep -vE "^(usr/bin/|usr/include/|usr/lib/$multiarch/|(usr/)?lib/udev/rules\.d/|usr/share/(doc|man|applications|icons|metainfo|mime|lintian)/)")
  [ -z "$bad" ] || { echo "outside the multiarch layout:"; echo "$bad"; return 1; }
  for f in "usr/lib/$multiarch/libBreloOndex.so.4" "usr/lib/$multiarch/pkgconfig/breloondex.pc" \
    "usr/lib/$multiarch/cmake/BreloOndex/BreloOndexConfig.cmake" "usr/lib/$multiarch/lumetra/lumetra-gui.so"; do
    [ -e "$root/$f" ] || { echo "missing /$f"; return 1; }
  done
  [ "$(dpkg-deb -f "$work/libbreloondex4_${version}_${arch}.deb" Multi-Arch)" = same ]
}

run_programs() {
  export LD_LIBRARY_PATH="$root/usr/lib/$multiarch"
  "$root/usr/bin/ondex" --version | grep -qx "ondex $version (library $version)" &&
    # grep reads the whole list: -q would stop early and fail ondex's last writes (SIGPIPE, under pipefail).
    "$root/usr/bin/ondex" list | grep -E "^13 +Generic OMA" >/dev/null &&
    "$root/usr/bin/lumetra" --version | grep -qE "^lumetra $version \(release [0-9]{2}\.[0-9]{2}\.[0-9]{4}\)$" &&
    QT_QPA_PLATFORM=offscreen HOME="$work/home" "$root/usr/bin/lumetra" render \
      "$source/tests/data/oma-public/lens_protocol/R360_3.oma" --png "$work/render.png" &&
    [ "$(head -c 8 "$work/render.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] &&
    "$root/usr/bin/tracersim" --help >/dev/null
}

# Built without the self-updater: no command, no update server, no libsodium.
no_updater() {
  local status=0
  HOME="$work/home" LD_LIBRARY_PATH="$root/usr/lib/$multiarch" "$root/usr/bin/lumetra" update-check || status=$?
  [ $status -eq 2 ] || { echo "lumetra update-check: exit status $status, not a usage error"; return 1; }
  for f in "$root/usr/bin/lumetra" "$root/usr/lib/$multiarch/lumetra/lumetra-gui.so"; do
    ! grep -q "update\.brelo\.example" "$f" || { echo "$f names the update server"; return 1; }
    ! readelf -d "$f" | grep -q "libsodium" || { echo "$f links libsodium"; return 1; }
  done
}

# A host program built against the installed files alone.
consumers() {
  local lib="$root/usr/lib/$multiarch"
  # shellcheck disable=SC2046
  PKG_CONFIG_PATH="$lib/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$root" \
    cc -Wall -Werror -o "$work/consumer-pc" "$source/tests/package/consumer/consumer.c" \
    $(PKG_CONFIG_PATH="$lib/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$root" pkg-config --cflags --libs breloondex) &&
    LD_LIBRARY_PATH="$lib" "$work/consumer-pc" &&
    cmake -S "$source/tests/package/consumer" -B "$work/consumer-cmake" -G Ninja \
      -DCMAKE_PREFIX_PATH="$root/usr" -DCMAKE_LIBRARY_ARCHITECTURE="$multiarch" -DCMAKE_C_FLAGS="-Wall -Werror" &&
    cmake --build "$work/consumer-cmake" &&
    LD_LIBRARY_PATH="$lib" "$work/consumer-cmake/consumer"
}

# Control-flow protection is left out of the check: Debian 12's C start-up
# files (crti.o, Scrt1.o) carry no IBT/SHSTK note, so no program linked on it
# can claim that protection, whatever its own code was compiled with.
hardening() {
  local elf found=0 bad=0
  while IFS= read -r elf; do
    found=$((found + 1))
    # webshopsim is built with _FORTIFY_SOURCE like the rest, but the few
    # libc calls it makes (inside cpp-httplib) have sizes the compiler cannot
    # know, so none has a checked variant to use.
    if [ "${elf##*/}" = webshopsim ]; then
      hardening-check --nocfprotection --nofortify "$elf" || bad=1
    else
      hardening-check --nocfprotection "$elf" || bad=1
    fi
  done < <(find "$root" -type f -exec sh -c 'head -c 4 "$1" | grep -q "ELF"' _ {} \; -print)
  echo "$found ELF files"
  [ "$found" -ge 7 ] && [ $bad -eq 0 ]
}

step copy copy_tree
step build build_packages
[ "$failed" -eq 0 ] || finish
step lintian run_lintian
step unpack unpack
step layout check_layout
step programs run_programs
step no-updater no_updater
step consumers consumers
step hardening hardening
finish
