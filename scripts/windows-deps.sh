#!/usr/bin/env bash
# Builds the client's Windows (x86-64) libraries once per machine from Debian's
# source packages into a cache outside the work tree:
#   ${XDG_CACHE_HOME:-~/.cache}/breloondex/windows-deps/x86_64-<key>
# <key> is a short hash of this script, the toolchain files and the source
# packages' versions, so a change of either builds a new cache beside the old.
# The folder is one install prefix (bin, lib, include, lib/cmake,
# lib/pkgconfig): a cross build finds everything with CMAKE_PREFIX_PATH.
#
#   scripts/windows-deps.sh           build what is missing; nothing when complete
#   scripts/windows-deps.sh --check   exit 0 when complete, 1 (and what is missing) when not
#   scripts/windows-deps.sh --path    print the cache folder
#
# An interrupted build continues from its build folders. Qt alone takes most
# of the time (see docs/developer-guide.md); start the script early on a new
# machine, in the background. Every compile runs under nice -n 19.
set -euo pipefail
# One block, read whole before it runs, so that a checkout that changes this
# file does not disturb a build in progress.
{
ARCH=x86_64
TRIPLE=$ARCH-w64-mingw32
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$HERE")
SELF=$HERE/$(basename "${BASH_SOURCE[0]}")
TOOLCHAINS=("$ROOT/cmake/mingw-w64-$ARCH.cmake" "$ROOT/cmake/mingw-w64-common.cmake")
CACHE_ROOT=${XDG_CACHE_HOME:-$HOME/.cache}/breloondex/windows-deps
BUILD_TIME_NOTE="about 40 minutes on 2 idle cores, most of it Qt"
JOBS=${WINDOWS_DEPS_JOBS:-2}

# The libraries in build order, the small ones first: "<name> <Debian source
# package> <host package whose version names the source version, or =version>".
# The host's Qt tools must be the same version as the Qt built here, so the
# versions come from the installed packages, not from whatever the archive
# serves newest.
# The archive here serves no source of shapelib: its files come from the copy
# GDAL's source carries (the same library, with the same interface). Nor of
# QtKeychain: the client talks to the Windows credential store itself.
LIBS=(
  "curl curl libcurl4-openssl-dev"
  "sqlite sqlite3 libsqlite3-dev"
  "pugixml pugixml libpugixml-dev"
  "sodium libsodium libsodium-dev"
  "dxflib dxflib libdxflib-dev"
  "cli11 cli11 libcli11-dev"
  "simpleini - libsimpleini-dev"
  "shapelib gdal =3.6.2+dfsg-1"
  "libarchive libarchive libarchive-dev"
  "qtbase qt6-base qt6-base-dev"
)

die() { echo "windows-deps: $*" >&2; exit 1; }
hash_of() { sha256sum | cut -c1-12; }

source_version() {
  case "$1" in
    =*) echo "${1#=}" ;;
    *) dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null ;;
  esac
}

versions() {
  local entry name src host v
  for entry in "${LIBS[@]}"; do
    read -r name src host <<<"$entry"
    v=$(source_version "$host") || return 1
    [ -n "$v" ] || return 1
    echo "$name $src $v"
  done
}

cache_key() {
  { cat "$SELF" "${TOOLCHAINS[@]}"; versions; } | hash_of
}

# --- the checks that need no build ------------------------------------------
if ! VERSIONS=$(versions); then
  [ "${1:-}" = --check ] || [ "${1:-}" = --path ] || bash "$ROOT/scripts/install-deps.sh"
  VERSIONS=$(versions) || {
    echo "windows-deps: host packages missing (run scripts/install-deps.sh); the library build takes $BUILD_TIME_NOTE" >&2
    exit 1
  }
fi
KEY=$(cache_key)
PREFIX=$CACHE_ROOT/$ARCH-$KEY
STAMP=$PREFIX/.complete

case "${1:-}" in
  --path) echo "$PREFIX"; exit 0 ;;
  --check)
    if [ -f "$STAMP" ]; then echo "windows-deps: complete: $PREFIX"; exit 0; fi
    missing=()
    while read -r name _; do
      [ -f "$PREFIX/.done/$name" ] || missing+=("$name")
    done <<<"$VERSIONS"
    echo "windows-deps: incomplete: $PREFIX" >&2
    echo "windows-deps: missing: ${missing[*]}" >&2
    echo "windows-deps: build it with scripts/windows-deps.sh ($BUILD_TIME_NOTE)" >&2
    exit 1 ;;
  "") ;;
  *) die "unknown argument: $1 (use --check or --path)" ;;
esac

if [ -f "$STAMP" ]; then
  echo "windows-deps: complete, nothing to do: $PREFIX"
  exit 0
fi

# Compiles share the machine: lowest priority, here and in CI alike.
if [ "${WINDOWS_DEPS_NICED:-}" != 1 ]; then
  WINDOWS_DEPS_NICED=1 exec nice -n 19 bash "$SELF" "$@"
fi

bash "$ROOT/scripts/install-deps.sh"
mkdir -p "$PREFIX/.done" "$CACHE_ROOT/src" "$CACHE_ROOT/build"
exec 9>"$PREFIX/.lock"
flock -n 9 || die "another build of $PREFIX is running"

# --- sources ----------------------------------------------------------------
# Debian's archive serves source packages from a deb-src entry of our own.
enable_deb_src() {
  local list=/etc/apt/sources.list.d/breloondex-deb-src.sources
  [ -f "$list" ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo tee "$list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update -qq
}

# Unpacks the source package with Debian's patches applied into
# $CACHE_ROOT/src/<src>-<version> and prints that folder.
unpack_source() {
  local src=$1 version=$2 dir=$CACHE_ROOT/src/$1-$2
  if [ ! -f "$dir/.unpacked" ]; then
    enable_deb_src || return 1
    local dl=$CACHE_ROOT/src/download-$src-$version
    mkdir -p "$dl"
    if ! (cd "$dl" && apt-get source --download-only -qq "$src=$version" >&2); then
      echo "windows-deps: Debian's archive did not serve the source of $src $version" >&2
      return 1
    fi
    rm -rf "$dir"
    dpkg-source --no-check -x "$dl/${src}_${version#*:}.dsc" "$dir" >&2 || return 1
    rm -rf "$dl"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# --- build helpers ----------------------------------------------------------
# A copy of the repository's toolchain, so that build folders do not depend on
# the work tree they were started from.
TC_DIR=$CACHE_ROOT/build/toolchain-$ARCH-$(cat "${TOOLCHAINS[@]}" | hash_of)
mkdir -p "$TC_DIR"
cp -n "${TOOLCHAINS[@]}" "$TC_DIR/" # kept as they are: no reconfiguring on resume
# The toolchain for programs built against the cache: it searches the cache's
# prefix too (the toolchain confines package searches to the mingw root), and
# pkg-config sees only the cache's files, never the build machine's.
PREFIX_TOOLCHAIN=$PREFIX/toolchain.cmake
mkdir -p "$PREFIX/share/toolchain"
cp "${TOOLCHAINS[@]}" "$PREFIX/share/toolchain/"
cat >"$PREFIX_TOOLCHAIN" <<'EOF'
include(${CMAKE_CURRENT_LIST_DIR}/share/toolchain/mingw-w64-x86_64.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_CURRENT_LIST_DIR})
list(APPEND CMAKE_PREFIX_PATH ${CMAKE_CURRENT_LIST_DIR})
set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_CURRENT_LIST_DIR}/lib/pkgconfig:${CMAKE_CURRENT_LIST_DIR}/share/pkgconfig")
EOF

# Build folders are keyed by their library's own recipe, so a change to
# another library's recipe does not rebuild Qt; each installs into the prefix.
build_dir() {
  local name=$1 version=$2 own
  own=$({ declare -f cmake_build $(declare -F | awk '{print $3}' | grep -E "^build_${name}(_|$)")
    cat "${TOOLCHAINS[@]}"; echo "$version"; } | hash_of)
  echo "$CACHE_ROOT/build/$ARCH-$name-$own"
}

# Configures once (an interrupted build keeps its configuration), builds with
# ninja, installs into the prefix.
cmake_build() {
  local srcdir=$1 bdir=$2
  shift 2
  if [ ! -f "$bdir/build.ninja" ]; then
    cmake -S "$srcdir" -B "$bdir" -G Ninja -Wno-dev \
      -DCMAKE_TOOLCHAIN_FILE="$TC_DIR/$(basename "${TOOLCHAINS[0]}")" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX=/windows-deps -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF "$@"
  fi
  cmake --build "$bdir" -j "$JOBS"
  cmake --install "$bdir" --prefix "$PREFIX" >/dev/null
}

# --- the libraries ----------------------------------------------------------
# Qt: only the modules and plugins the client uses (Core, Gui, Widgets, Test,
# the windows platform plugin with PNG built into Gui), Release, no tools,
# examples or tests; bundled copies of the third-party libraries.
build_qtbase() {
  local srcdir=$1 bdir=$2
  build_qtbase_tablet_headers "$srcdir/src/3rdparty/wintab"
  cmake_build "$srcdir" "$bdir" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF -DINPUT_openssl=no \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_freetype=OFF \
    -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_textodfwriter=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_libpng=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_testlib=ON -DFEATURE_tabletevent=ON
}

# Debian's qtbase leaves out the tablet driver interface headers; the
# platform plugin loads wintab32.dll at run time and needs only these
# declarations of its public interface.
build_qtbase_tablet_headers() {
  mkdir -p "$1"
  cat >"$1/wintab.h" <<'EOF'
/* Tablet driver interface (wintab32.dll): the declarations Qt's Windows
   platform plugin uses. Written for this build from the public interface. */
#ifndef WINDOWS_DEPS_WINTAB_H
#define WINDOWS_DEPS_WINTAB_H
#include <windows.h>

#define API WINAPI
DECLARE_HANDLE(HCTX);
typedef DWORD WTPKT;
typedef DWORD FIX32;

#define WT_DEFBASE 0x7FF0
#define WT_PACKET (WT_DEFBASE + 0)
#define WT_CTXOPEN (WT_DEFBASE + 1)
#define WT_CTXCLOSE (WT_DEFBASE + 2)
#define WT_CTXUPDATE (WT_DEFBASE + 3)
#define WT_CTXOVERLAP (WT_DEFBASE + 4)
#define WT_PROXIMITY (WT_DEFBASE + 5)
#define WT_INFOCHANGE (WT_DEFBASE + 6)
#define WT_CSRCHANGE (WT_DEFBASE + 7)

#define PK_CONTEXT 0x0001
#define PK_STATUS 0x0002
#define PK_TIME 0x0004
#define PK_CHANGED 0x0008
#define PK_SERIAL_NUMBER 0x0010
#define PK_CURSOR 0x0020
#define PK_BUTTONS 0x0040
#define PK_X 0x0080
#define PK_Y 0x0100
#define PK_Z 0x0200
#define PK_NORMAL_PRESSURE 0x0400
#define PK_TANGENT_PRESSURE 0x0800
#define PK_ORIENTATION 0x1000
#define PK_ROTATION 0x2000

typedef struct tagAXIS {
  LONG axMin;
  LONG axMax;
  UINT axUnits;
  FIX32 axResolution;
} AXIS, *PAXIS, *LPAXIS;

typedef struct tagORIENTATION {
  int orAzimuth;
  int orAltitude;
  int orTwist;
} ORIENTATION, *PORIENTATION, *LPORIENTATION;

typedef struct tagROTATION {
  int roPitch;
  int roRoll;
  int roYaw;
} ROTATION, *PROTATION, *LPROTATION;

#define WTI_INTERFACE 1
#define IFC_WINTABID 1
#define IFC_SPECVERSION 2
#define IFC_IMPLVERSION 3
#define IFC_NDEVICES 4
#define IFC_NCURSORS 5
#define IFC_NCONTEXTS 6
#define IFC_CTXOPTIONS 7
#define IFC_CTXSAVESIZE 8
#define IFC_NEXTENSIONS 9
#define IFC_NMANAGERS 10

#define WTI_STATUS 2
#define WTI_DEFCONTEXT 3
#define WTI_DEFSYSCTX 4
#define WTI_DDCTXS 400
#define WTI_DSCTXS 500

#define WTI_DEVICES 100
#define DVC_NAME 1
#define DVC_HARDWARE 2
#define DVC_NCSRTYPES 3
#define DVC_FIRSTCSR 4
#define DVC_PKTRATE 5
#define DVC_PKTDATA 6
#define DVC_PKTMODE 7
#define DVC_CSRDATA 8
#define DVC_XMARGIN 9
#define DVC_YMARGIN 10
#define DVC_ZMARGIN 11
#define DVC_X 12
#define DVC_Y 13
#define DVC_Z 14
#define DVC_NPRESSURE 15
#define DVC_TPRESSURE 16
#define DVC_ORIENTATION 17
#define DVC_ROTATION 18
#define DVC_PNPID 19

#define WTI_CURSORS 200
#define CSR_NAME 1
#define CSR_ACTIVE 2
#define CSR_PKTDATA 3
#define CSR_BUTTONS 4
#define CSR_BUTTONBITS 5
#define CSR_BTNNAMES 6
#define CSR_BUTTONMAP 7
#define CSR_SYSBTNMAP 8
#define CSR_NPBUTTON 9
#define CSR_NPBTNMARKS 10
#define CSR_NPRESPONSE 11
#define CSR_TPBUTTON 12
#define CSR_TPBTNMARKS 13
#define CSR_TPRESPONSE 14
#define CSR_PHYSID 15
#define CSR_MODE 16
#define CSR_MINPKTDATA 17
#define CSR_MINBUTTONS 18
#define CSR_CAPABILITIES 19
#define CSR_TYPE 20

#define WTI_EXTENSIONS 300

#define LCNAMELEN 40
typedef struct tagLOGCONTEXTW {
  WCHAR lcName[LCNAMELEN];
  UINT lcOptions;
  UINT lcStatus;
  UINT lcLocks;
  UINT lcMsgBase;
  UINT lcDevice;
  UINT lcPktRate;
  WTPKT lcPktData;
  WTPKT lcPktMode;
  WTPKT lcMoveMask;
  DWORD lcBtnDnMask;
  DWORD lcBtnUpMask;
  LONG lcInOrgX;
  LONG lcInOrgY;
  LONG lcInOrgZ;
  LONG lcInExtX;
  LONG lcInExtY;
  LONG lcInExtZ;
  LONG lcOutOrgX;
  LONG lcOutOrgY;
  LONG lcOutOrgZ;
  LONG lcOutExtX;
  LONG lcOutExtY;
  LONG lcOutExtZ;
  FIX32 lcSensX;
  FIX32 lcSensY;
  FIX32 lcSensZ;
  BOOL lcSysMode;
  int lcSysOrgX;
  int lcSysOrgY;
  int lcSysExtX;
  int lcSysExtY;
  FIX32 lcSysSensX;
  FIX32 lcSysSensY;
} LOGCONTEXTW, *PLOGCONTEXTW, *LPLOGCONTEXTW;
typedef LOGCONTEXTW LOGCONTEXT;
typedef LPLOGCONTEXTW LPLOGCONTEXT;

#define CXO_SYSTEM 0x0001
#define CXO_PEN 0x0002
#define CXO_MESSAGES 0x0004
#define CXO_CSRMESSAGES 0x0008
#define CXO_MGNINSIDE 0x4000
#define CXO_MARGIN 0x8000

#endif
EOF
  # The packet record holds, in bit order, the fields PACKETDATA selects.
  cat >"$1/pktdef.h" <<'EOF'
/* The tablet packet record for the fields the includer selects with
   PACKETDATA (absolute mode). Written for this build from the public
   interface. */
#ifndef PACKETDATA
#error "define PACKETDATA before including pktdef.h"
#endif
typedef struct tagPACKET {
#if PACKETDATA & PK_CONTEXT
  HCTX pkContext;
#endif
#if PACKETDATA & PK_STATUS
  UINT pkStatus;
#endif
#if PACKETDATA & PK_TIME
  DWORD pkTime;
#endif
#if PACKETDATA & PK_CHANGED
  WTPKT pkChanged;
#endif
#if PACKETDATA & PK_SERIAL_NUMBER
  UINT pkSerialNumber;
#endif
#if PACKETDATA & PK_CURSOR
  UINT pkCursor;
#endif
#if PACKETDATA & PK_BUTTONS
  DWORD pkButtons;
#endif
#if PACKETDATA & PK_X
  LONG pkX;
#endif
#if PACKETDATA & PK_Y
  LONG pkY;
#endif
#if PACKETDATA & PK_Z
  LONG pkZ;
#endif
#if PACKETDATA & PK_NORMAL_PRESSURE
  UINT pkNormalPressure;
#endif
#if PACKETDATA & PK_TANGENT_PRESSURE
  UINT pkTangentPressure;
#endif
#if PACKETDATA & PK_ORIENTATION
  ORIENTATION pkOrientation;
#endif
#if PACKETDATA & PK_ROTATION
  ROTATION pkRotation;
#endif
} PACKET, *PPACKET, *LPPACKET;
EOF
}

# Autotools libraries: configured for prefix / and installed below the cache's
# prefix, so that the build folder does not depend on it; pkg-config files
# then name their place relative to themselves.
autotools_build() {
  local srcdir=$1 bdir=$2
  shift 2
  mkdir -p "$bdir"
  if [ ! -f "$bdir/Makefile" ]; then
    (cd "$bdir" && "$srcdir/configure" -q --host="$TRIPLE" --prefix=/ \
      CC="$TRIPLE-gcc-posix" CXX="$TRIPLE-g++-posix" --enable-shared --disable-static "$@")
  fi
  make -C "$bdir" -s -j "$JOBS"
  make -C "$bdir" -s install DESTDIR="$PREFIX" >/dev/null
  find "$PREFIX/lib" -maxdepth 1 -name '*.la' -delete
}

# pkg-config files name the place they were configured for; make them name
# their own, so that the cache works wherever it is.
relocate_pc_files() {
  local pc
  for pc in "$PREFIX"/lib/pkgconfig/*.pc "$PREFIX"/share/pkgconfig/*.pc; do
    [ -f "$pc" ] || continue
    sed -i -e 's|^prefix=.*|prefix=${pcfiledir}/../..|' \
      -e 's|=/windows-deps/|=${prefix}/|; s|=//*lib$|=${prefix}/lib|; s|=//*include$|=${prefix}/include|' "$pc"
  done
}

upstream() { local v=${1#*:}; echo "${v%%[-+]*}"; }

# Writes a pkg-config file for a library that does not bring one.
write_pc() {
  local name=$1 version=$2 libs=$3 cflags=$4
  mkdir -p "$PREFIX/lib/pkgconfig"
  cat >"$PREFIX/lib/pkgconfig/$name.pc" <<EOF
prefix=\${pcfiledir}/../..
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $name
Description: $name for Windows
Version: $version
Libs: -L\${libdir} $libs
Cflags: $cflags
EOF
}

# libcurl with Windows' own TLS (Schannel), wide-character Windows calls, no
# other TLS library, no compression or LDAP, no curl program.
build_curl() {
  cmake_build "$1" "$2" -DBUILD_CURL_EXE=OFF -DENABLE_MANUAL=OFF -DPICKY_COMPILER=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DENABLE_UNICODE=ON -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF \
    -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON
  rm -f "$PREFIX/bin/curl-config" # a shell script for the build machine
}

# SQLite: the single-file source is generated with host tools, then built as
# one DLL.
build_sqlite() {
  local srcdir=$1 bdir=$2 am=$2/amalgamation
  if [ ! -f "$am/sqlite3.c" ]; then
    mkdir -p "$bdir/host" "$am"
    (cd "$bdir/host" && "$srcdir/configure" -q --disable-tcl >/dev/null && make -s sqlite3.c)
    cp "$bdir/host/sqlite3.h" "$srcdir/src/sqlite3ext.h" "$am/"
    cp "$bdir/host/sqlite3.c" "$am/sqlite3.c.tmp" && mv "$am/sqlite3.c.tmp" "$am/sqlite3.c"
  fi
  cat >"$am/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(sqlite3 C)
add_library(sqlite3 sqlite3.c)
target_compile_definitions(sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_SECURE_DELETE
  SQLITE_ENABLE_COLUMN_METADATA SQLITE_DEFAULT_FOREIGN_KEYS=0)
set_target_properties(sqlite3 PROPERTIES WINDOWS_EXPORT_ALL_SYMBOLS ON)
install(TARGETS sqlite3)
install(FILES sqlite3.h sqlite3ext.h TYPE INCLUDE)
EOF
  cmake_build "$am" "$bdir/build"
  write_pc sqlite3 "$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$am/sqlite3.h")" -lsqlite3 "-I\${includedir}"
}

# pugixml marks no exports for mingw, so the linker exports every symbol,
# the statically linked C++ runtime's too, which then clash in a program
# linking that runtime itself: export only pugixml's own.
build_pugixml() {
  cmake_build "$1" "$2" -DPUGIXML_BUILD_TESTS=OFF \
    -DCMAKE_SHARED_LINKER_FLAGS="-static -Wl,--exclude-libs,ALL"
}

# shapelib: the library's own files from GDAL's source, built as one DLL with
# file hooks like its upstream's (plain and UTF-8 names), which GDAL replaces
# with its own and so does not carry.
build_shapelib() {
  local srcdir=$1/ogr/ogrsf_frmts/shape bdir=$2
  mkdir -p "$bdir/recipe"
  cat >"$bdir/recipe/sahooks.c" <<'EOF'
/* shapelib's file hooks for Windows: stdio, and for UTF-8 names the wide
   calls. */
#include "shapefil.h"

#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static SAFile SADFOpen(const char *name, const char *access) { return (SAFile)fopen(name, access); }
static SAOffset SADFRead(void *p, SAOffset size, SAOffset n, SAFile f) { return (SAOffset)fread(p, size, n, (FILE *)f); }
static SAOffset SADFWrite(void *p, SAOffset size, SAOffset n, SAFile f) { return (SAOffset)fwrite(p, size, n, (FILE *)f); }
static SAOffset SADFSeek(SAFile f, SAOffset offset, int whence) { return (SAOffset)_fseeki64((FILE *)f, (__int64)offset, whence); }
static SAOffset SADFTell(SAFile f) { return (SAOffset)_ftelli64((FILE *)f); }
static int SADFFlush(SAFile f) { return fflush((FILE *)f); }
static int SADFClose(SAFile f) { return fclose((FILE *)f); }
static int SADRemove(const char *name) { return remove(name); }
static void SADError(const char *message) { fprintf(stderr, "%s\n", message); }

void SASetupDefaultHooks(SAHooks *h) {
  h->FOpen = SADFOpen;
  h->FRead = SADFRead;
  h->FWrite = SADFWrite;
  h->FSeek = SADFSeek;
  h->FTell = SADFTell;
  h->FFlush = SADFFlush;
  h->FClose = SADFClose;
  h->Remove = SADRemove;
  h->Error = SADError;
  h->Atof = atof;
}

/* A UTF-8 string as a new wide string, or NULL. */
static wchar_t *Wide(const char *s) {
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s, -1, NULL, 0);
  wchar_t *w = n > 0 ? malloc(sizeof(wchar_t) * (size_t)n) : NULL;
  if (w && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s, -1, w, n) != n) {
    free(w);
    w = NULL;
  }
  return w;
}

static SAFile SAUtf8FOpen(const char *name, const char *access) {
  wchar_t *wname = Wide(name), *waccess = Wide(access);
  FILE *f = wname && waccess ? _wfopen(wname, waccess) : NULL;
  free(wname);
  free(waccess);
  return (SAFile)f;
}

static int SAUtf8Remove(const char *name) {
  wchar_t *wname = Wide(name);
  int rc = wname ? _wremove(wname) : -1;
  free(wname);
  return rc;
}

void SASetupUtf8Hooks(SAHooks *h) {
  SASetupDefaultHooks(h);
  h->FOpen = SAUtf8FOpen;
  h->Remove = SAUtf8Remove;
}
EOF
  cat >"$bdir/recipe/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.16)
project(shapelib C)
add_library(shp $srcdir/shpopen.c $srcdir/dbfopen.c $srcdir/shptree.c sahooks.c)
target_include_directories(shp PRIVATE $srcdir)
set_target_properties(shp PROPERTIES WINDOWS_EXPORT_ALL_SYMBOLS ON)
install(TARGETS shp)
install(FILES $srcdir/shapefil.h TYPE INCLUDE)
EOF
  cmake_build "$bdir/recipe" "$bdir/build"
  write_pc shapelib 1.5.0 -lshp "-I\${includedir}"
}

# libarchive for the problem reports' zip files: no compression libraries
# (entries are stored), no crypto, no programs.
build_libarchive() {
  cmake_build "$1" "$2" -DENABLE_TEST=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF \
    -DENABLE_ZLIB=OFF -DENABLE_BZip2=OFF -DENABLE_LZMA=OFF -DENABLE_LZ4=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_LIBB2=OFF -DENABLE_LZO=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF \
    -DENABLE_ICONV=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_WERROR=OFF
  rm -f "$PREFIX"/lib/libarchive_static.a
}

# libsodium: Debian's source has no generated configure script.
build_sodium() {
  local srcdir=$1
  if [ ! -f "$srcdir/configure" ]; then
    (cd "$srcdir" && autoreconf -fi >/dev/null 2>&1)
  fi
  # libtool links DLLs with the shared libgcc unless the driver is told; on
  # Windows libsodium locks with a critical section, so it needs no pthreads
  # (which would bring the winpthread DLL).
  autotools_build "$srcdir" "$2" --disable-ssp --disable-pie --without-pthreads \
    CC="$TRIPLE-gcc-posix -static-libgcc"
  rm -f "$PREFIX"/bin/libsodium-*.def
}

# dxflib brings only an autotools recipe without its generated scripts; its
# two sources build as one DLL.
build_dxflib() {
  local srcdir=$1 bdir=$2
  mkdir -p "$bdir/recipe"
  cat >"$bdir/recipe/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.16)
project(dxflib CXX)
add_library(dxflib $srcdir/src/dl_dxf.cpp $srcdir/src/dl_writer_ascii.cpp)
target_compile_definitions(dxflib PRIVATE DXFLIB_DLL DXFLIB_LIBRARY)
install(TARGETS dxflib)
file(GLOB headers $srcdir/src/*.h)
install(FILES \${headers} DESTINATION include/dxflib)
EOF
  cmake_build "$bdir/recipe" "$bdir/build"
  write_pc dxflib "$(upstream "$3")" -ldxflib "-I\${includedir}/dxflib -DDXFLIB_DLL"
}

build_cli11() {
  cmake_build "$1" "$2" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF \
    -DCLI11_BUILD_DOCS=OFF -DCLI11_PRECOMPILED=OFF
}

# SimpleIni is one header whose template definitions Debian guards with
# SI_IMPLEMENTATION (its package builds them into a library). The archive
# here serves no source of it, so the header comes from the host's package
# (the same version) and is used header-only.
build_simpleini() {
  mkdir -p "$PREFIX/include"
  cp /usr/include/SimpleIni.h "$PREFIX/include/"
  write_pc simpleini "$(upstream "$3")" "" "-I\${includedir} -DSI_IMPLEMENTATION"
}

# --- main -------------------------------------------------------------------
started=$SECONDS
unavailable=()
while read -r name src version; do
  [ -f "$PREFIX/.done/$name" ] && continue
  echo "windows-deps: $name ($src $version)"
  t0=$SECONDS
  srcdir=""
  if [ "$src" != - ] && ! srcdir=$(unpack_source "$src" "$version"); then
    unavailable+=("$name")
    continue
  fi
  "build_$name" "$srcdir" "$(build_dir "$name" "$version")" "$version"
  relocate_pc_files
  echo $((SECONDS - t0)) >"$PREFIX/.done/$name"
done <<<"$VERSIONS"

[ ${#unavailable[@]} -eq 0 ] || die "incomplete, no source for: ${unavailable[*]}"
echo "windows-deps: build times (seconds; a resumed build counts only this run's part)"
total=0
while read -r name _; do
  s=$(cat "$PREFIX/.done/$name")
  total=$((total + s))
  printf '  %-12s %6d\n' "$name" "$s"
done <<<"$VERSIONS"
printf '  %-12s %6d (this run %d)\n' total "$total" $((SECONDS - started))
echo "$VERSIONS" >"$PREFIX/versions.txt"
touch "$STAMP"
echo "windows-deps: complete: $PREFIX ($(du -sh "$PREFIX" | cut -f1))"
exit 0
}
