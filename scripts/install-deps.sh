#!/usr/bin/env bash
# Installs every Debian package that the build, the tools and the tests need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail
PKGS=(
  cmake ninja-build ccache g++ clang libclang-rt-14-dev pkg-config clang-format-14 clang-tidy-14
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libcurl4-openssl-dev libpugixml-dev libsqlite3-dev libshp-dev libsimpleini-dev
  libsodium-dev libusb-1.0-0-dev libcpp-httplib-dev libssl-dev libdxflib-dev libarchive-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qtkeychain-qt6-dev qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  xvfb xauth fonts-dejavu-core socat curl python3-pyftpdlib xdotool x11-apps netpbm
  dbus gnome-keyring libsecret-1-0 libsecret-tools
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools wine64 wine googletest libwine-dev
  wine32:i386 nsis
  autoconf automake libtool tcl
  scdoc librsvg2-bin dpkg-dev debhelper devscripts file lintian desktop-file-utils appstream man-db python3
)
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
# wine32 (32-bit programs under Wine, beside the 64-bit ones) comes from the
# i386 architecture; apt-get update below then reads its package lists.
dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
