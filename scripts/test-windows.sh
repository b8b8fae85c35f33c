#!/usr/bin/env bash
# Builds the driver for Windows, 64-bit and 32-bit (mingw-w64: BreloOndex.dll,
# ondex.exe, the test programs), and runs the Windows tests under Wine in a
# fresh WoW64 prefix, where 64-bit and 32-bit programs run side by side:
#   1. the driver's test suite of each build (ctest, Wine as the emulator),
#      with a COM port pair (socat) mapped into the prefix for the serial tests;
#   2. end to end: the Linux tracersim on a pseudo-terminal mapped as COM3,
#      and on loopback TCP, traced by each ondex.exe; the GT3000's USB port
#      through a stand-in GT3_USB.DLL that relays to tracersim on COM7; the
#      shape must equal the Linux ondex's;
#   3. the COM control: both DLLs registered side by side (regsvr32 of each
#      bitness, twice), each in its own registry view; a JScript run by the
#      64-bit and by the 32-bit cscript (SetData/GetData on a stored OMA text,
#      compared byte for byte with the Linux build); a C++ host of each
#      bitness receiving TraceEvent during a trace on COM3; unregistering one
#      leaves the other whole, and regsvr32 /u leaves no key in either view;
#   4. the installer (NSIS), in the same prefix: silent install over an
#      earlier installation, files, Start menu, uninstall entry and both
#      registrations in place, both cscripts reach the installed control,
#      the installed ondex.exe runs; silent uninstall leaves no file or key
#      of ours, only what the shop added;
#   5. the client, lumetra.exe (64-bit, built against the Windows libraries'
#      cache of scripts/windows-deps.sh, which is built first when missing):
#      --version; render to PNG with the Linux build's outline pixels; import
#      of an OMA file, a lab export, DBF tables and an order database, and
#      convert of a folder to SVG and OMA, byte for byte as the Linux build;
#      settings in a folder whose name has umlauts; trace from tracersim on
#      COM3; upload to webshopsim on loopback.
# WINDOWS_SECTIONS picks sections (default "1 2 3 4 5"; "5" runs the
# client's alone and builds only the 64-bit tree).
# Prints one closing line "windows: N passed, N failed" and exits non-zero on
# any failure. BUILD_DIR (default build) holds the Linux tracersim and ondex;
# WINDOWS_BUILD_DIR (default build-windows) and WINDOWS32_BUILD_DIR (default
# build-windows32) the cross builds.
# With --build-only it builds both trees and the Linux programs, and stops.
set -uo pipefail
build_only=0
[ "${1:-}" = "--build-only" ] && build_only=1
sections=" ${WINDOWS_SECTIONS:-1 2 3 4 5} "
want() { [[ "$sections" == *" $1 "* ]]; }
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh || { echo "windows: 0 passed, 1 failed"; exit 1; }

started=$(date +%s)
host_build="$(realpath -m "${BUILD_DIR:-build}")"
win_build="$(realpath -m "${WINDOWS_BUILD_DIR:-build-windows}")"
win32_build="$(realpath -m "${WINDOWS32_BUILD_DIR:-build-windows32}")"
jobs="${JOBS:-$(nproc)}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
passed=0
failed=0
note() { echo "-- [$(($(date +%s) - started)) s] $*"; }
pass() { passed=$((passed + 1)); echo "ok: $1"; }
# Where two outputs part (for a failed comparison).
differ() { cmp "$1" "$2" 2>&1 | head -1; echo "sizes: $(stat -c %s "$1" "$2" 2>/dev/null | tr '\n' ' ')"; }
fail() { failed=$((failed + 1)); echo "FAILED: $1"; }
finish() {
  echo "windows run took $(($(date +%s) - started)) s"
  echo "windows: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

note "Linux tracersim and ondex ($host_build)"
if [ ! -f "$host_build/build.ninja" ]; then
  cmake -S . -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null || { fail "configure $host_build"; finish; }
fi
host_targets=(tracersim ondex gt3_fake)
want 5 && host_targets+=(lumetra webshopsim lumetra_sample_sources outline_box_check_tool)
ninja -C "$host_build" -j "$jobs" "${host_targets[@]}" >/dev/null || { fail "build ${host_targets[*]}"; finish; }
sim="$host_build/sims/tracersim/tracersim"
linux_ondex="$host_build/tools/ondex/ondex"
linux_gt3="$host_build/tests/driver/links/usb/libgt3_fake.so"

# Wine's two loaders: each runs the programs, and Wine's own programs
# (regsvr32, reg, cscript), of its bitness (system32 or syswow64).
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine
[ -x "$wine64" ] && [ -x "$wine32" ] || { fail "Wine's loaders $wine64 and $wine32 (packages wine64, wine32:i386)"; finish; }

# The client's libraries, built once per machine (nothing to do when the
# cache is complete).
client_args=()
if want 5; then
  note "Windows libraries' cache (scripts/windows-deps.sh)"
  if bash scripts/windows-deps.sh --check >/dev/null 2>&1 || bash scripts/windows-deps.sh; then
    client_args=(-DONDEX_WINDOWS_DEPS="$(bash scripts/windows-deps.sh --path)")
  else
    fail "the Windows libraries' cache (scripts/windows-deps.sh) could not be built: no lumetra.exe"
  fi
fi

# The configure presets windows and windows32; the 64-bit build makes the
# installer, with the 32-bit build's control, and lumetra.exe.
presets=(windows)
{ want 1 || want 2 || want 3 || want 4; } && presets+=(windows32)
for preset in "${presets[@]}"; do
  if [ "$preset" = windows ]; then dir="$win_build"; args=("${client_args[@]}"); else dir="$win32_build"; args=(); fi
  note "Windows build, preset $preset ($dir)"
  cmake --preset "$preset" -B "$dir" "${launcher[@]}" -DONDEX_WINDOWS32_BUILD_DIR="$win32_build" "${args[@]}" >/dev/null ||
    { fail "configure $dir"; finish; }
  if ninja -C "$dir" -j "$jobs"; then pass "build $preset: BreloOndex.dll, ondex.exe and the tests"; else fail "Windows build $preset"; finish; fi
done
[ "$build_only" -eq 1 ] && finish
bin="$win_build/bin"
bin32="$win32_build/bin"

work="$(mktemp -d)"
# A 64-bit prefix runs 32-bit programs through WoW64, with a registry view each.
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
pids=()
# A display for the whole run: Wine's desktop process, started once, serves
# every window (the control's property page and in-place view in com_tests).
Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
cleanup() {
  timeout 20 wineserver -k 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
note "fresh Wine prefix $WINEPREFIX"
# One server for the whole run, kept quiet (a server started later would
# inherit some step's error output).
wineserver -p >/dev/null 2>&1
timeout 180 wineboot -i >/dev/null 2>&1 || { fail "wineboot"; finish; }
dosdevices="$WINEPREFIX/dosdevices"

# Serves one pseudo-terminal from tracersim; sets $device. Arguments go to tracersim.
start_sim_pty() {
  local fifo="$work/sim.$RANDOM"
  mkfifo "$fifo"
  "$sim" pty --reply-timeout 60000 "$@" >"$fifo" 2>>"$work/sim.log" &
  pids+=($!)
  read -r -t 20 device <"$fifo" || device=""
  rm -f "$fifo"
  [ -n "$device" ]
}

# 1. The test suites. The serial tests get COM5 and COM6, joined by socat.
if want 1; then
socat pty,raw,echo=0,link="$work/com5" pty,raw,echo=0,link="$work/com6" &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/com5" ] && [ -e "$work/com6" ] && break; sleep 0.1; done
ln -sfn "$(readlink -f "$work/com5")" "$dosdevices/com5"
ln -sfn "$(readlink -f "$work/com6")" "$dosdevices/com6"
for bits in 64 32; do
  if [ "$bits" = 64 ]; then dir="$win_build"; else dir="$win32_build"; fi
  note "driver tests under Wine, $bits-bit"
  ctest_log="$work/ctest$bits.log"
  (cd "$dir" && ONDEX_TEST_COM_PAIR=5,6 timeout 600 ctest --output-on-failure -j 2) | tee "$ctest_log"
  while read -r line; do
    case "$line" in
      *"Test #"*Passed*) pass "ctest $bits-bit $(echo "$line" | awk '{print $4}')" ;;
      *"Test #"*) fail "ctest $bits-bit $(echo "$line" | awk '{print $4}')" ;;
    esac
  done < <(grep -E "^ *[0-9]+/[0-9]+ Test +#" "$ctest_log")
  grep -q "tests passed" "$ctest_log" || fail "ctest $bits-bit did not finish"
done

fi

# 2. End to end through the Win32 serial port, TCP and the GT3000's USB library.
cd "$work"
if want 2; then
note "end to end: tracersim on COM3, Linux ondex for the shape to compare with"
if start_sim_pty --shape frame --sides both; then
  BRELOONDEX_COM3="$device" timeout 120 "$linux_ondex" --type 13 --port 3 --rate 115200 trace --get 0 --get 101 \
    --timeout 60 >"$work/linux_serial.out" 2>/dev/null
  kill "${pids[-1]}" 2>/dev/null
fi
[ -s "$work/linux_serial.out" ] || fail "Linux ondex over a pseudo-terminal"
for bits in 64 32; do
  if [ "$bits" = 64 ]; then exe="$bin/ondex.exe" loader="$wine64"; else exe="$bin32/ondex.exe" loader="$wine32"; fi
  note "end to end: tracersim on COM3, $bits-bit ondex.exe"
  if start_sim_pty --shape frame --sides both; then
    ln -sfn "$device" "$dosdevices/com3"
    timeout 120 "$loader" "$exe" --type 13 --port 3 --rate 115200 trace --get 0 --get 101 --timeout 60 \
      >"$work/win${bits}_serial.out" 2>"$work/win${bits}_serial.err"
    status=$?
    kill "${pids[-1]}" 2>/dev/null
    if [ "$status" -eq 0 ] && [ -s "$work/win${bits}_serial.out" ] && cmp -s "$work/win${bits}_serial.out" "$work/linux_serial.out"; then
      pass "$bits-bit ondex.exe traces over COM3 (Win32 serial), same shape as Linux"
    else
      fail "$bits-bit ondex.exe over COM3 (exit $status)"; tail -5 "$work/win${bits}_serial.err"
      differ "$work/win${bits}_serial.out" "$work/linux_serial.out"
    fi
  else
    fail "tracersim pty"
  fi
done

note "end to end: tracersim tcp-server on loopback, 64-bit ondex.exe (Port 99)"
"$sim" tcp-server --port 0 --shape frame --sides both --reply-timeout 60000 >"$work/tcp.port" 2>>"$work/sim.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/tcp.port" ] && break; sleep 0.1; done
tcp_port="$(grep -oE '[0-9]+' "$work/tcp.port" | tail -1)"
timeout 120 "$wine64" "$bin/ondex.exe" --type 13 --port 99 --ip 127.0.0.1 --ip-port "${tcp_port:-1}" trace --get 0 --get 101 \
  --timeout 60 >"$work/win_tcp.out" 2>"$work/win_tcp.err"
status=$?
if [ "$status" -eq 0 ] && [ -s "$work/win_tcp.out" ] && cmp -s "$work/win_tcp.out" "$work/linux_serial.out"; then
  pass "ondex.exe traces over TCP (Winsock, active role), same shape"
else
  fail "ondex.exe over TCP (exit $status)"; tail -5 "$work/win_tcp.err"
fi

note "end to end: Stop ends a job whose tracer stays silent (overlapped read cancelled)"
if start_sim_pty --fault silence; then
  ln -sfn "$device" "$dosdevices/com3"
  t0=$(date +%s%N)
  timeout 60 "$wine64" "$bin/ondex.exe" --type 13 --port 3 trace --timeout 2 >/dev/null 2>"$work/win_stop.err"
  status=$?
  ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  kill "${pids[-1]}" 2>/dev/null
  if [ "$status" -eq 1 ] && grep -qx "event -9 Tracefunction cancled!" "$work/win_stop.err" && [ "$ms" -lt 10000 ]; then
    pass "Stop on COM3 ends the job with -9 (${ms} ms with a 2 s time-out)"
  else
    fail "Stop on COM3 (exit $status, ${ms} ms)"; grep -a "^event" "$work/win_stop.err" | tail -3
  fi
else
  fail "tracersim pty (silence)"
fi

# The GT3000 (Port 93): each ondex.exe loads GT3_USB.DLL by its default name
# from the driver's own folder (a copy of the program's files here), where the
# stand-in of its own bitness relays the transfers to tracersim on COM7. The
# program runs in another folder: the current directory is never searched.
note "end to end: GT3000 on Port 93 through a stand-in GT3_USB.DLL, tracersim on COM7"
if start_sim_pty; then
  GT3_FAKE_PORT="$device" BRELOONDEX_GT3_LIBRARY="$linux_gt3" timeout 120 "$linux_ondex" --type 43 --port 93 trace \
    --get 0 --get 101 --timeout 60 >"$work/linux_gt3.out" 2>/dev/null
  kill "${pids[-1]}" 2>/dev/null
fi
[ -s "$work/linux_gt3.out" ] || fail "Linux ondex on Port 93 through the stand-in library"
# A folder with the driver's program and DLL, and (optionally) a GT3_USB.DLL beside them.
program_copy() {  # folder, build's bin folder, stand-in DLL or ""
  mkdir -p "$1"
  cp "$2/ondex.exe" "$1/"
  [ -f "$2/BreloOndex.dll" ] && cp "$2/BreloOndex.dll" "$1/"
  [ -z "$3" ] || cp "$3" "$1/GT3_USB.DLL"
}
for bits in 64 32; do
  if [ "$bits" = 64 ]; then b="$bin" loader="$wine64"; else b="$bin32" loader="$wine32"; fi
  program_copy "$work/app_$bits" "$b" "$b/gt3_fake.dll"
  mkdir -p "$work/gt3_$bits"
  # Now and then Wine's server drops a client ("wine client error", seen with
  # the 32-bit loader about once in ten runs): such a run is Wine's failure,
  # not the driver's, and the trace is run once more.
  unset status
  for attempt in 1 2; do
    start_sim_pty || break
    ln -sfn "$device" "$dosdevices/com7"
    (cd "$work/gt3_$bits" && GT3_FAKE_PORT='\\.\COM7' timeout 120 "$loader" "$work/app_$bits/ondex.exe" --type 43 --port 93 \
      trace --get 0 --get 101 --timeout 60 >"$work/win${bits}_gt3.out" 2>"$work/win${bits}_gt3.err")
    status=$?
    kill "${pids[-1]}" 2>/dev/null
    grep -q "^wine client error" "$work/win${bits}_gt3.err" || break
    echo "note: Wine's server dropped the $bits-bit client (attempt $attempt)"
  done
  if [ -n "${status+set}" ]; then
    if [ "$status" -eq 0 ] && [ -s "$work/win${bits}_gt3.out" ] && cmp -s "$work/win${bits}_gt3.out" "$work/linux_gt3.out"; then
      pass "$bits-bit ondex.exe traces a GT3000 through the GT3_USB.DLL beside the driver, same shape as Linux"
    else
      fail "$bits-bit ondex.exe on Port 93 (exit $status)"; grep -a "^event" "$work/win${bits}_gt3.err" | tail -3
      differ "$work/win${bits}_gt3.out" "$work/linux_gt3.out"
    fi
  else
    fail "tracersim pty for Port 93"
  fi
done
# Neither a GT3_USB.DLL planted in the current directory nor one of the
# other bitness beside the driver is loaded: both end in "not found".
program_copy "$work/app_bare" "$bin" ""
program_copy "$work/app_mixed" "$bin" "$bin32/gt3_fake.dll"
mkdir -p "$work/planted"
cp "$bin/gt3_fake.dll" "$work/planted/GT3_USB.DLL"
for app in app_bare app_mixed; do
  rm -f "$work/planted/USB_LastError.log"
  (cd "$work/planted" && timeout 60 "$wine64" "$work/$app/ondex.exe" --type 43 --port 93 trace --timeout 10 \
    >/dev/null 2>"$work/win_gt3_$app.err")
  if grep -qx "event -443 GT3_USB.DLL not found" "$work/win_gt3_$app.err" &&
     [ "$(cat "$work/planted/USB_LastError.log" 2>/dev/null)" = $'GT3_USB.DLL not found\r' ]; then
    pass "64-bit ondex.exe ($app) loads no GT3_USB.DLL from the current directory or of the other bitness: \"not found\""
  else
    fail "64-bit ondex.exe ($app) with a GT3_USB.DLL in the current directory"; grep -a "^event" "$work/win_gt3_$app.err" | tail -3
  fi
done

fi

# 3. The COM control, both DLLs side by side (its helpers serve section 4 too).
# Each view as the programs of its bitness see it: through the reg.exe of that
# bitness. 64-bit Windows (and Wine) keeps the class and interface keys per
# view and shares the ProgIDs and the type library key, whose entries per
# bitness are its win32 and win64 keys.
typelib='HKCR\TypeLib\{684CEE5C-55B8-48F5-AC07-F75A7BE7580B}'
control_key='HKCR\CLSID\{CC086177-91CB-4BDD-AF4C-AA5667715EF3}'
keys=(
  "$control_key" 'HKCR\CLSID\{1F0E21A6-024C-4893-B625-6BA5F45E85CB}'
  'HKCR\BreloOndex.OndexCtrl.1' 'HKCR\ONDEX.OndexPropPage.1' "$typelib"
  'HKCR\Interface\{51E64D34-218E-4B67-A91E-1B30DD5BB7EC}' 'HKCR\Interface\{E0DC5176-670C-4FE9-8AF1-63E14B1B6CA0}'
)
loader_of() { if [ "$1" = 64 ]; then echo "$wine64"; else echo "$wine32"; fi; }
present() {  # view, keys...: prints the keys of the list that exist in the view, one a line
  local loader k p
  loader=$(loader_of "$1"); shift
  local -A queries=()
  for k in "$@"; do
    timeout 60 "$loader" reg query "$k" >/dev/null 2>&1 &
    queries[$!]=$k
  done
  for p in "${!queries[@]}"; do wait "$p" && echo "${queries[$p]}"; done
}
# The view holds a whole registration of its own bitness's DLL.
registered_in() {  # view, DLL path as Windows names its tail
  local loader=$(loader_of "$1") found
  found=$(present "$1" "${keys[@]}" "$typelib\4.2a\407\win$1" | wc -l)
  [ "$found" -eq $(( ${#keys[@]} + 1 )) ] &&
    timeout 60 "$loader" reg query "$control_key\InprocServer32" /ve | tr -d '\r' | grep -qiF "$2" &&
    timeout 60 "$loader" reg query "$control_key\InprocServer32" /v ThreadingModel | grep -q Apartment &&
    timeout 60 "$loader" reg query "$control_key\MiscStatus\1" /ve | grep -q 131473 ||
    { echo "view $1: $found of $(( ${#keys[@]} + 1 )) keys, or values differ"; return 1; }
}
# Nothing of the view's bitness is left: no class or interface key, no entry in the type library.
gone_from() {  # view
  local left
  left=$(present "$1" "${keys[0]}" "${keys[1]}" "${keys[5]}" "${keys[6]}" "$typelib\4.2a\407\win$1")
  [ -z "$left" ] || { echo "view $1 still holds: $left"; return 1; }
}
nothing_left() {
  local left
  left=$(present 64 "${keys[@]}"; present 32 "${keys[@]}")
  [ -z "$left" ] || { echo "left behind: $left"; return 1; }
}
# Each build's DLL as Windows names it (build-windows\bin\BreloOndex.dll, ...).
dll64="$(basename "$win_build")\bin\BreloOndex.dll"
dll32="$(basename "$win32_build")\bin\BreloOndex.dll"
regsvr() {  # view, arguments
  local loader=$(loader_of "$1"); shift
  timeout 60 "$loader" regsvr32 /s "$@"
}
if want 3; then
note "COM control: registration of both bitnesses, cscript, C++ hosts"
if regsvr 64 "$bin/BreloOndex.dll" && regsvr 64 "$bin/BreloOndex.dll" &&
   regsvr 32 "$bin32/BreloOndex.dll" && regsvr 32 "$bin32/BreloOndex.dll" &&
   registered_in 64 "$dll64" && registered_in 32 "$dll32"; then
  pass "regsvr32 of each bitness registers (twice) its DLL in its own registry view, side by side"
else
  fail "regsvr32 side by side"
fi

cp "$root/tests/windows/com_script_test.js" "$root/tests/windows/data/stored_answer.hex" "$work/"
"$linux_ondex" set-data 53 --get 0 --get 100 --get 101 --get 1024 --get 50 <"$work/stored_answer.hex" \
  >"$work/linux_setdata.out" 2>/dev/null
for bits in 64 32; do
  if [ "$bits" = 64 ]; then host='C:\windows\system32\cscript.exe'; loader="$wine64"; else host='C:\windows\syswow64\cscript.exe'; loader="$wine32"; fi
  rm -f "$work/script.out"
  if timeout 120 "$loader" "$host" //nologo com_script_test.js stored_answer.hex script.out && [ -s "$work/linux_setdata.out" ] &&
     cmp -s "$work/script.out" "$work/linux_setdata.out"; then
    pass "$bits-bit cscript: ProgID, properties, SetData and GetData equal the Linux build's output"
  else
    fail "$bits-bit cscript SetData/GetData"
  fi
done

for bits in 64 32; do
  if [ "$bits" = 64 ]; then b="$bin" loader="$wine64"; else b="$bin32" loader="$wine32"; fi
  if start_sim_pty --shape ellipse; then
    ln -sfn "$device" "$dosdevices/com3"
    if timeout 120 "$loader" "$b/ondex_com_client.exe" 13 3 >"$work/client.out" 2>&1 && grep -q "^TraceEvent 9 " "$work/client.out" &&
       ! grep -q "(other thread)" "$work/client.out"; then
      pass "$bits-bit C++ host: TraceEvent through the connection point on its own thread, GetData in the handler"
    else
      fail "$bits-bit C++ host events"; grep -a "TraceEvent" "$work/client.out" | tail -5
    fi
    kill "${pids[-1]}" 2>/dev/null
  else
    fail "tracersim pty for the C++ host"
  fi
done

# Unregistering one bitness leaves the other's registration whole; either
# order, and in the end no key in either view.
if regsvr 32 /u "$bin32/BreloOndex.dll" && registered_in 64 "$dll64" && gone_from 32 &&
   regsvr 64 /u "$bin/BreloOndex.dll" && nothing_left; then
  pass "regsvr32 /u: the 32-bit DLL's leaves the 64-bit registration whole, then no key in either view"
else
  fail "regsvr32 /u, 32-bit first"
fi
if regsvr 64 "$bin/BreloOndex.dll" && regsvr 32 "$bin32/BreloOndex.dll" &&
   regsvr 64 /u "$bin/BreloOndex.dll" && registered_in 32 "$dll32" && gone_from 64 &&
   regsvr 32 /u "$bin32/BreloOndex.dll" && nothing_left; then
  pass "regsvr32 /u: the 64-bit DLL's leaves the 32-bit registration whole, then no key in either view"
else
  fail "regsvr32 /u, 64-bit first"
fi

fi

# 4. The installer, in the same prefix (the steps above left no registration).
if want 4; then
note "installer: build, silent install over an earlier version, silent uninstall"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")
setup="$win_build/BreloOndex-$version-setup.exe"
earlier="$work/BreloOndex-1.0-setup.exe"
rm -f "$setup"
# The earlier installation: the same files, made quickly by an installer of version 1.0.
if ninja -C "$win_build" installer >"$work/installer.log" 2>&1 && [ -s "$setup" ] &&
   makensis -V1 -WX -DCOMPRESSOR=zlib -DVERSION=1.0 -DBIN64="$bin" -DBIN32="$bin32" -DSOURCE="$root" \
     -DOUTFILE="$earlier" "$root/packaging/windows/breloondex.nsi"; then
  pass "installer $(basename "$setup") built (ninja installer)"
else
  fail "building the installer"; tail -5 "$work/installer.log"; finish
fi
program_dir="$WINEPREFIX/drive_c/Program Files/BreloOndex"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/BreloOndex"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\BreloOndex'
installed_files=(BreloOndex.dll ondex.exe LICENSE.txt README.txt uninstall.exe x86/BreloOndex.dll)
shortcuts=(README.lnk Licence.lnk "ondex command prompt.lnk" "Uninstall BreloOndex.lnk")
value_of() {  # key, name: the value's data in the 64-bit view
  timeout 60 "$wine64" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z]* *//p"
}
# What the shop puts in place and the uninstaller must keep: the maker's
# GT3_USB.DLL beside the driver, and the driver's configuration file.
shop_files=("$program_dir/GT3_USB.DLL" "$WINEPREFIX/drive_c/BreloOndex.cfg")
touch "$work/before_install"
if timeout 120 "$wine32" "$earlier" /S && [ "$(value_of "$uninstall_key" DisplayVersion)" = 1.0 ] &&
   echo "maker's library" >"${shop_files[0]}" && echo "13,3,115200,8,0,0,0,0,," >"${shop_files[1]}" &&
   timeout 120 "$wine32" "$setup" /S; then
  problems=()
  for f in "${installed_files[@]}"; do [ -s "$program_dir/$f" ] || problems+=("no $f"); done
  for f in "${shortcuts[@]}"; do [ -s "$start_menu/$f" ] || problems+=("no Start-menu entry $f"); done
  for f in "${shop_files[@]}"; do [ -s "$f" ] || problems+=("the shop's $(basename "$f") is gone"); done
  for expected in "DisplayName=BreloOndex $version" "DisplayVersion=$version" \
      "Publisher=The BreloOndex and Lumetra authors" 'UninstallString="C:\Program Files\BreloOndex\uninstall.exe"' \
      'QuietUninstallString="C:\Program Files\BreloOndex\uninstall.exe" /S'; do
    got=$(value_of "$uninstall_key" "${expected%%=*}")
    [ "$got" = "${expected#*=}" ] || problems+=("${expected%%=*} is \"$got\"")
  done
  registered_in 64 'Program Files\BreloOndex\BreloOndex.dll' || problems+=("64-bit registration")
  registered_in 32 'Program Files\BreloOndex\x86\BreloOndex.dll' || problems+=("32-bit registration")
  if [ ${#problems[@]} -eq 0 ]; then
    pass "silent install over version 1.0: files, Start menu, uninstall entry, both controls registered; the shop's files stay"
  else
    fail "silent install: ${problems[*]}"
  fi
else
  fail "silent install of version 1.0, then $version"
fi

for bits in 64 32; do
  if [ "$bits" = 64 ]; then host='C:\windows\system32\cscript.exe'; loader="$wine64"; else host='C:\windows\syswow64\cscript.exe'; loader="$wine32"; fi
  rm -f "$work/script.out"
  if timeout 120 "$loader" "$host" //nologo com_script_test.js stored_answer.hex script.out >/dev/null &&
     cmp -s "$work/script.out" "$work/linux_setdata.out"; then
    pass "$bits-bit cscript reaches the installed control (SetData/GetData as on Linux)"
  else
    fail "$bits-bit cscript with the installed control"
  fi
done

version_line=$(timeout 60 "$wine64" 'C:\Program Files\BreloOndex\ondex.exe' --version 2>&1 | tr -d '\r')
if [ "$version_line" = "ondex $version (library $version)" ]; then
  pass "the installed ondex.exe runs: $version_line"
else
  fail "installed ondex.exe --version: $version_line"
fi

# The entry's QuietUninstallString ("PROGRAM" /S), as a list of programs runs
# it. The uninstaller runs on as a copy in the temporary folder, which deletes
# itself when done: wait for that.
quiet=$(value_of "$uninstall_key" QuietUninstallString)
uninstaller=${quiet#\"}
uninstaller=${uninstaller%%\"*}
timeout 60 "$wine32" "$uninstaller" ${quiet##*\" }
files_of_ours() {
  find "$WINEPREFIX/drive_c" -newer "$work/before_install" -type f | grep -vxF -e "${shop_files[0]}" -e "${shop_files[1]}"
}
for _ in $(seq 60); do
  [ -z "$(files_of_ours)" ] && [ -z "$(present 64 "$uninstall_key")" ] && break
  sleep 0.5
done
left=$(present 64 "$uninstall_key"; nothing_left)
new_files=$(files_of_ours)
kept=$(ls -A "$program_dir" 2>/dev/null | tr '\n' ' ')
if [ -z "$left" ] && [ -z "$new_files" ] && [ ! -e "$start_menu" ] && [ "$kept" = "GT3_USB.DLL " ] && [ -s "${shop_files[1]}" ]; then
  pass "silent uninstall: no file, Start-menu entry or key of ours left; the shop's files stay"
else
  fail "silent uninstall: left keys [$left], files [$new_files], in the folder [$kept]"
fi

fi


# 5. The client, lumetra.exe, beside the Linux build's lumetra on the same inputs.
if want 5 && [ "${#client_args[@]}" -gt 0 ]; then
note "lumetra.exe: version, render, import, convert, settings, trace, upload"
linux_lumetra="$host_build/client/app/lumetra"
exe="$bin/lumetra.exe"
lumetra_exe() { timeout 120 "$wine64" "$exe" "$@"; }
# Wine shows the build machine's root as drive Z:.
winpath() { echo "Z:$1" | tr / '\\'; }
cd "$work"
client="$work/client"
mkdir -p "$client"
export LUMETRA_HOME="$client/home"  # no settings of the build machine's user
mkdir -p "$LUMETRA_HOME"

if [ "$(lumetra_exe --version 2>&1 | tr -d '\r')" = "$("$linux_lumetra" --version)" ]; then
  pass "lumetra.exe --version says what the Linux build says"
else
  fail "lumetra.exe --version: $(lumetra_exe --version 2>&1 | head -3)"
fi

# The shape view's picture: text may be drawn with other fonts, the outline
# pixels are the same.
sample="$root/tests/data/oma-public/lens_protocol/R360_3.oma"
checker="$host_build/tests/client/core/outline_box_check_tool"
QT_QPA_PLATFORM=offscreen "$linux_lumetra" render "$sample" --png "$client/linux.png" --size 800x450 2>/dev/null
lumetra_exe render "$(winpath "$sample")" --png "$(winpath "$client/win.png")" --size 800x450 >"$client/render.err" 2>&1
if [ -s "$client/win.png" ] && "$checker" "$client/win.png" && "$checker" --same-outline "$client/linux.png" "$client/win.png"; then
  pass "lumetra.exe render: a PNG with the Linux build's outline pixels, inside the box"
else
  fail "lumetra.exe render"; tail -3 "$client/render.err"
fi

# Every kind of input, in a folder whose name has umlauts.
inputs="$client/Eingänge Müller"
"$host_build/tests/client/sources/lumetra_sample_sources" "$inputs" || fail "lumetra_sample_sources"
cp "$sample" "$inputs/R360_3.oma"
import_case() {  # what, arguments relative to the inputs folder...
  local what=$1; shift
  local linux_args=() win_args=() a
  for a in "$@"; do
    if [ -e "$inputs/$a" ]; then linux_args+=("$inputs/$a"); win_args+=("$(winpath "$inputs/$a")"); else linux_args+=("$a"); win_args+=("$a"); fi
  done
  "$linux_lumetra" import "${linux_args[@]}" >"$client/linux.out" 2>&1
  local linux_status=$?
  lumetra_exe import "${win_args[@]}" >"$client/win.out" 2>"$client/win.err"
  local status=$?
  if [ "$status" -eq 0 ] && [ "$linux_status" -eq 0 ] && [ -s "$client/win.out" ] && cmp -s "$client/win.out" "$client/linux.out"; then
    pass "lumetra.exe import $what: output byte for byte as Linux"
  else
    fail "lumetra.exe import $what (exit $status, Linux $linux_status)"; tail -3 "$client/win.err"
    differ "$client/win.out" "$client/linux.out"
  fi
}
import_case "of an OMA file" R360_3.oma
import_case "of a lab export (list)" orders.dat
import_case "of a lab export (pick)" orders.dat --pick A7
import_case "of DBF tables (list)" dbf/order_header.dbf
import_case "of DBF tables, the outline in a memo file" dbf/order_shape.dbf --pick K2
import_case "of an order database (list)" orders.db3
import_case "of an order database (pick, hex)" orders.db3 --pick 1 --hex

# A folder of every kind to SVG and to OMA; a second run keeps what exists.
for kind in svg oma; do
  rm -rf "$client/linux-$kind" "$client/win-$kind"
  "$linux_lumetra" convert "$inputs" --to "$kind" --out "$client/linux-$kind" >/dev/null 2>&1
  lumetra_exe convert "$(winpath "$inputs")" --to "$kind" --out "$(winpath "$client/win-$kind")" >"$client/convert.out" 2>&1
  status=$?
  if [ "$status" -eq 0 ] && [ -n "$(ls -A "$client/win-$kind" 2>/dev/null)" ] &&
     diff -r "$client/linux-$kind" "$client/win-$kind" >/dev/null; then
    pass "lumetra.exe convert to $kind: $(find "$client/win-$kind" -type f | wc -l) files byte for byte as Linux"
  else
    fail "lumetra.exe convert to $kind (exit $status)"; tail -3 "$client/convert.out"
    diff -rq "$client/linux-$kind" "$client/win-$kind" | head -5
  fi
done
first=$(find "$client/win-svg" -type f | head -1)
echo changed >>"$first"
lumetra_exe convert "$(winpath "$inputs")" --to svg --out "$(winpath "$client/win-svg")" >"$client/convert.out" 2>&1
status=$?
if [ "$(tail -1 "$first")" = changed ] && grep -q "exists (--force replaces it)" "$client/convert.out" &&
   [ -z "$(find "$client/win-svg" -name '.*tmp-*')" ]; then
  pass "lumetra.exe convert without --force keeps an existing output and leaves no temporary file"
else
  fail "lumetra.exe convert over existing outputs (exit $status)"; tail -3 "$client/convert.out"
fi

# Settings and log in a folder whose name has umlauts (LUMETRA_HOME), the
# tracer on COM3: the Linux tracersim on a pseudo-terminal.
home_umlauts="$client/Einstellungen Jürgen"
mkdir -p "$home_umlauts"
if start_sim_pty --shape frame --sides both; then
  ln -sfn "$device" "$dosdevices/com3"
  printf '[MAIN]\r\nTracerModell=100\r\nTracerPort=COM3\r\nTracerDataRate=115200\r\n' >"$home_umlauts/Lumetra.ini"
  LUMETRA_HOME="$(winpath "$home_umlauts")" BRELOONDEX_DRIVE_C="$(winpath "$home_umlauts")" \
    lumetra_exe trace --timeout 60 >"$client/trace.out" 2>"$client/trace.err"
  status=$?
  kill "${pids[-1]}" 2>/dev/null
  if [ "$status" -eq 0 ] && head -n1 "$client/trace.out" | grep -q $'^REQ=FIL\r$' &&
     tail -n1 "$client/trace.out" | grep -Eq '^A=[0-9]+\.[0-9]{2} B=[0-9]+\.[0-9]{2} DBL=[0-9.]+' &&
     grep -q 'Start Tracing' "$home_umlauts/Lumetra.LOG"; then
    pass "lumetra.exe trace over COM3: the shape, and the log beside the settings in a folder with umlauts"
  else
    fail "lumetra.exe trace (exit $status)"; tail -5 "$client/trace.err"
  fi
else
  fail "tracersim pty (lumetra.exe)"
fi

# An upload to webshopsim on loopback, as the Linux build's.
upload_to_sim() {  # program..., prints what webshopsim received
  local fifo="$work/shop.$RANDOM" url
  mkfifo "$fifo"
  "$host_build/sims/webshopsim/webshopsim" >"$fifo" 2>/dev/null &
  local shop=$!
  exec 4<"$fifo"
  read -r -t 20 url <&4
  printf '[WEBSHOP]\r\nB2BHost=%s\r\nCalcHost=%s\r\n[USER0001]\r\nCompanyId=BOW\r\neMail=shop@example.com\r\nPassword=secret\r\n' \
    "$url" "$url" >"$client/shop/Lumetra.ini"
  "$@" >"$client/upload.out" 2>"$client/upload.err"
  local status=$?
  kill "$shop" 2>/dev/null
  wait "$shop" 2>/dev/null
  cat <&4 | tr -d '\r'
  exec 4<&-
  rm -f "$fifo"
  return "$status"
}
mkdir -p "$client/shop"
DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus upload_to_sim "$linux_lumetra" upload --account 1 --name "shape" \
  --settings "$client/shop/Lumetra.ini" "$sample" >"$client/linux-shop.txt"
upload_to_sim timeout 120 "$wine64" "$exe" upload --account 1 --name "shape" --settings "$(winpath "$client/shop/Lumetra.ini")" \
  "$(winpath "$sample")" >"$client/win-shop.txt"
status=$?
if [ "$status" -eq 0 ] && [ -s "$client/win-shop.txt" ] && cmp -s "$client/win-shop.txt" "$client/linux-shop.txt"; then
  pass "lumetra.exe upload to webshopsim over loopback: received as from the Linux build"
else
  fail "lumetra.exe upload (exit $status)"; tail -3 "$client/upload.err"; differ "$client/win-shop.txt" "$client/linux-shop.txt"
fi
unset LUMETRA_HOME
fi

finish
