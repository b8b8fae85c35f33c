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
#   4. the setup program (NSIS), in the same prefix: silent installs over the
#      controls-only setup and over an older Lumetra (C:\BreloOndex.cfg moves
#      to ProgramData); files, Start menu, uninstall entry, both
#      registrations and the .oma file type in place; both cscripts reach the
#      installed control, the installed ondex.exe runs; silent uninstall
#      leaves no file or key of ours, only the shop's files and the users'
#      settings; an uninstaller planted where users may write is not run; /D
#      of such a folder is refused, a new folder is used;
#   5. the client, lumetra.exe (64-bit, built against the Windows libraries'
#      cache of scripts/windows-deps.sh, which is built first when missing):
#      --version; render to PNG with the Linux build's outline pixels; import
#      of an OMA file, a lab export, DBF tables and an order database, and
#      convert of a folder to SVG and OMA, byte for byte as the Linux build;
#      settings in a folder whose name has umlauts; trace from tracersim on
#      COM3; upload to webshopsim on loopback; the main window on Xvfb traced
#      with F5 (xdotool), its picture (LUMETRA_SCREENSHOT=path keeps a copy)
#      showing the lime outline, closed with Alt+F4.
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
want 4 && host_targets+=(outline_box_check_tool)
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
# other bitness beside the driver is loaded: both end in "not found", said
# in USB_LastError.log in the user's %LOCALAPPDATA%\BreloOndex (Wine names
# the profile after the Unix user), not in the current directory.
local_state="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/BreloOndex"
program_copy "$work/app_bare" "$bin" ""
program_copy "$work/app_mixed" "$bin" "$bin32/gt3_fake.dll"
mkdir -p "$work/planted"
cp "$bin/gt3_fake.dll" "$work/planted/GT3_USB.DLL"
for app in app_bare app_mixed; do
  rm -f "$local_state/USB_LastError.log"
  (cd "$work/planted" && timeout 60 "$wine64" "$work/$app/ondex.exe" --type 43 --port 93 trace --timeout 10 \
    >/dev/null 2>"$work/win_gt3_$app.err")
  if grep -qx "event -443 GT3_USB.DLL not found" "$work/win_gt3_$app.err" &&
     [ "$(cat "$local_state/USB_LastError.log" 2>/dev/null)" = $'GT3_USB.DLL not found\r' ] &&
     [ ! -e "$work/planted/USB_LastError.log" ]; then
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

# 4. The setup program, in the same prefix (the steps above left no registration).
if want 4; then
note "installer: build, upgrades over the controls-only setup and an older Lumetra, planted uninstallers, /D, uninstall"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")
built_setup="$win_build/Lumetra-$version-setup.exe"
rm -f "$built_setup"
if ninja -C "$win_build" installer >"$work/installer.log" 2>&1 && [ -s "$built_setup" ]; then
  pass "installer $(basename "$built_setup") built (ninja installer)"
else
  fail "building the installer"; tail -5 "$work/installer.log"; finish
fi
# The client's files in the setup program: client_dir, the folder of
# lumetra.exe, and client_files, the paths below it. When the build has the
# client, the list is the one the target "installer" used, and client_real=1
# (the place for tests of the installed lumetra.exe, such as render); until
# then a stand-in lumetra.exe that writes its command line to $opened_marker.
client_nsh="$win_build/packaging/windows/lumetra-files.nsh"
opened_marker="$WINEPREFIX/drive_c/lumetra-opened.txt"
client_dir=$(grep -o -- '-DCLIENT_DIR=[^ ]*' "$win_build/build.ninja" | head -1 | cut -d= -f2-)
if [ -n "$client_dir" ] && [ -f "$client_nsh" ]; then
  client_real=1
  mapfile -t client_files < <(sed -n 's/^  Delete "\$INSTDIR\\\(.*\)"$/\1/p' "$client_nsh" | tr '\\' /)
else
  client_real=0
  client_dir="$work/client"
  client_files=(lumetra.exe Qt6Core.dll platforms/qwindows.dll)
  client_nsh="$work/client.nsh"
  mkdir -p "$client_dir/platforms"
  makensis -V1 -WX -DMARKER='C:\lumetra-opened.txt' -DOUTFILE="$client_dir/lumetra.exe" "$root/tests/windows/data/marker_program.nsi"
  echo "stand-in" >"$client_dir/Qt6Core.dll"
  echo "stand-in" >"$client_dir/platforms/qwindows.dll"
  cmake -DOUT="$client_nsh" -DFILES="$(IFS=';'; echo "${client_files[*]}")" -P "$root/packaging/windows/client_files.cmake"
fi
# setup: the setup program under test, with the client; built_setup, the
# build's own, is it when the build has the client.
setup="$built_setup"
makensis_setup() {  # compressor, version, output, further defines
  local c=$1 v=$2 out=$3; shift 3
  makensis -V1 -WX -DCOMPRESSOR="$c" -DVERSION="$v" -DBIN64="$bin" -DBIN32="$bin32" -DSOURCE="$root" \
    -DOUTFILE="$out" "$@"
}
controls_only="$work/BreloOndex-1.0-setup.exe"
older="$work/Lumetra-1.1-setup.exe"
# Built side by side, uncompressed where the script allows it (it is the
# packing that takes the time).
makensis_setup zlib 1.0 "$controls_only" "$root/tests/windows/data/controls-only-setup.nsi" &
builds=($!)
makensis_setup off 1.1 "$older" -DCLIENT_DIR="$client_dir" -DCLIENT_NSH="$client_nsh" "$root/packaging/windows/lumetra.nsi" &
builds+=($!)
if [ "$client_real" = 0 ]; then
  setup="$work/Lumetra-$version-setup.exe"
  makensis_setup off "$version" "$setup" -DCLIENT_DIR="$client_dir" -DCLIENT_NSH="$client_nsh" \
    "$root/packaging/windows/lumetra.nsi" &
  builds+=($!)
fi
built=1
for p in "${builds[@]}"; do wait "$p" || built=0; done
if [ "$built" = 1 ] && [ -s "$setup" ]; then
  pass "setup programs built: the controls-only 1.0, Lumetra 1.1 and $version with the client ($([ "$client_real" = 1 ] && echo "the build's" || echo "a stand-in"))"
else
  fail "building the earlier setup programs"; finish
fi

# The check the setup program makes of a folder's rights, on a table of
# security descriptors (Wine keeps no rights on files, so real folders
# cannot show it).
if makensis -V1 -WX -DSOURCE="$root" -DOUT='C:\admin_only_test.out' -DOUTFILE="$work/admin_only_test.exe" \
     "$root/tests/windows/data/admin_only_test.nsi" && timeout 60 "$wine32" "$work/admin_only_test.exe" &&
   results=$(tr -d '\r' <"$WINEPREFIX/drive_c/admin_only_test.out") && [ -n "$results" ] && ! grep -q '^FAILED' <<<"$results"; then
  pass "the setup program's check of a folder's rights: $(grep -c '^ok' <<<"$results") cases (owners, write rights, inheritance, no DACL)"
else
  fail "the setup program's check of a folder's rights"; grep -v '^ok' <<<"${results:-}"
fi
rm -f "$WINEPREFIX/drive_c/admin_only_test.out"

program_files="$WINEPREFIX/drive_c/Program Files"
program_dir="$program_files/BreloOndex"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Lumetra"
old_start_menu="${start_menu%/Lumetra}/BreloOndex"
config_dir="$WINEPREFIX/drive_c/ProgramData/BreloOndex"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumetra'
controls_only_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\BreloOndex'
oma_keys=('HKCR\.oma' 'HKCR\Lumetra.oma')
installed_files=(BreloOndex.dll ondex.exe LICENSE.txt README.txt uninstall.exe x86/BreloOndex.dll "${client_files[@]}")
shortcuts=(Lumetra.lnk README.lnk Licence.lnk "ondex command prompt.lnk" "Uninstall Lumetra.lnk")
query_key() {  # key: its values in the 64-bit view, one a line
  timeout 60 "$wine64" reg query "$1" 2>/dev/null | tr -d '\r'
}
value_in() {  # query_key's output, name: that value's data
  sed -n "s/^ *$2 *REG_[A-Z]* *//p" <<<"$1"
}
value_of() { value_in "$(query_key "$1")" "$2"; }
run_setup() {  # program, arguments: runs it, returns its exit code
  timeout 180 "$wine32" "$@"
}
# The uninstaller as a list of programs runs it: the entry's
# QuietUninstallString ("PROGRAM" /S). It runs on as a copy in the temporary
# folder, which deletes itself when done: wait for the entry to go.
uninstall_quietly() {
  local quiet uninstaller
  quiet=$(value_of "$uninstall_key" QuietUninstallString)
  uninstaller=${quiet#\"}
  uninstaller=${uninstaller%%\"*}
  [ -n "$uninstaller" ] || return 1
  timeout 60 "$wine32" "$uninstaller" ${quiet##*\" }
  for _ in $(seq 60); do [ -z "$(present 64 "$uninstall_key")" ] && [ -z "$(files_of_ours)" ] && break; sleep 0.5; done
}
# What the shop and the users put in place and no setup or uninstaller may
# remove: the maker's GT3_USB.DLL beside the driver, the driver's
# configuration (moved from C:\ to ProgramData), a user's settings.
appdata="$(timeout 60 "$wine64" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')"
settings="$(realpath -m "$(timeout 60 winepath -u "$appdata" 2>/dev/null)")/Lumetra/Lumetra.ini"
gt3="$program_dir/GT3_USB.DLL"
old_cfg="$WINEPREFIX/drive_c/BreloOndex.cfg"
cfg="$config_dir/BreloOndex.cfg"
cfg_line="13,3,115200,8,0,0,0,0,,"
planted="$WINEPREFIX/drive_c/users/Public/Planted"
planted_marker="$WINEPREFIX/drive_c/users/Public/planted-ran.txt"
# The uninstaller runs as a copy of itself in the temporary folder
# (~nsuN.tmp\Un.exe), which Windows deletes at the next restart.
files_of_ours() {
  find "$WINEPREFIX/drive_c" -newer "$work/before_install" -type f |
    grep -vxF -e "$gt3" -e "$cfg" -e "$old_cfg" -e "$settings" | grep -v "^$planted/" |
    grep -vE '/Temp/~nsu[0-9]+\.tmp/Un\.exe$'
}
touch "$work/before_install"
sleep 1

# The controls-only setup, then Lumetra 1.1 over it: its uninstaller runs
# (in Program Files), the folder is kept, the configuration moves.
if run_setup "$controls_only" /S && [ "$(value_of "$controls_only_key" DisplayVersion)" = 1.0 ] &&
   echo "maker's library" >"$gt3" && echo "$cfg_line" >"$old_cfg" &&
   mkdir -p "$(dirname "$settings")" && echo "[General]" >"$settings" && run_setup "$older" /S; then
  problems=()
  [ -z "$(present 64 "$controls_only_key")" ] || problems+=("the controls-only entry is left")
  [ ! -e "$old_start_menu" ] || problems+=("the controls-only Start-menu folder is left")
  [ "$(value_of "$uninstall_key" DisplayVersion)" = 1.1 ] || problems+=("no entry of 1.1")
  [ "$(value_of "$uninstall_key" InstallLocation)" = 'C:\Program Files\BreloOndex' ] ||
    problems+=("installed into $(value_of "$uninstall_key" InstallLocation), not the earlier folder")
  [ "$(tr -d '\r' <"$cfg" 2>/dev/null)" = "$cfg_line" ] && [ ! -e "$old_cfg" ] || problems+=("C:\\BreloOndex.cfg not moved to ProgramData")
  [ -s "$gt3" ] && [ -s "$settings" ] || problems+=("the shop's GT3_USB.DLL or the user's settings are gone")
  if [ ${#problems[@]} -eq 0 ]; then
    pass "Lumetra 1.1 over the controls-only setup: its entry and Start menu replaced, same folder, C:\\BreloOndex.cfg moved to ProgramData, shop's and user's files kept"
  else
    fail "Lumetra 1.1 over the controls-only setup: ${problems[*]}"
  fi
else
  fail "silent install of the controls-only 1.0, then Lumetra 1.1"
fi

# This version over 1.1: everything in place.
if run_setup "$setup" /S; then
  problems=()
  for f in "${installed_files[@]}"; do [ -s "$program_dir/$f" ] || problems+=("no $f"); done
  for f in "${shortcuts[@]}"; do [ -s "$start_menu/$f" ] || problems+=("no Start-menu entry $f"); done
  for f in "$gt3" "$cfg" "$settings"; do [ -s "$f" ] || problems+=("$(basename "$f") is gone"); done
  entry=$(query_key "$uninstall_key")
  for expected in "DisplayName=Lumetra $version" "DisplayVersion=$version" \
      "Publisher=The BreloOndex and Lumetra authors" 'InstallLocation=C:\Program Files\BreloOndex' \
      'UninstallString="C:\Program Files\BreloOndex\uninstall.exe"' \
      'QuietUninstallString="C:\Program Files\BreloOndex\uninstall.exe" /S'; do
    got=$(value_in "$entry" "${expected%%=*}")
    [ "$got" = "${expected#*=}" ] || problems+=("${expected%%=*} is \"$got\"")
  done
  registered_in 64 'Program Files\BreloOndex\BreloOndex.dll' || problems+=("64-bit registration")
  registered_in 32 'Program Files\BreloOndex\x86\BreloOndex.dll' || problems+=("32-bit registration")
  if [ ${#problems[@]} -eq 0 ]; then
    pass "silent install of $version over 1.1: files (with the client's), Start menu, uninstall entry, both controls registered; shop's files, configuration and user's settings stay"
  else
    fail "silent install of $version: ${problems[*]}"
  fi
else
  fail "silent install of $version over 1.1"
fi

# The .oma type as Windows sees it (cmd's assoc and ftype read the merged
# classes), and opening a file through it.
assoc=$(timeout 60 "$wine64" cmd /c assoc .oma 2>/dev/null | tr -d '\r')
ftype=$(timeout 60 "$wine64" cmd /c ftype Lumetra.oma 2>/dev/null | tr -d '\r')
if [ "$assoc" = ".oma=Lumetra.oma" ] &&
   [ "$ftype" = 'Lumetra.oma="C:\Program Files\BreloOndex\lumetra.exe" "%1"' ]; then
  pass "the .oma type opens in the installed lumetra.exe: $ftype"
else
  fail ".oma association: assoc [$assoc], ftype [$ftype]"
fi
if [ "$client_real" = 0 ]; then
  mkdir -p "$WINEPREFIX/drive_c/users/Public/Shapes"
  cp "$root/tests/windows/data/stored_answer.hex" "$WINEPREFIX/drive_c/users/Public/Shapes/frame 1.oma"
  rm -f "$opened_marker"
  timeout 60 "$wine64" cmd /c start /wait "" 'C:\users\Public\Shapes\frame 1.oma' >/dev/null 2>&1
  for _ in $(seq 20); do [ -s "$opened_marker" ] && break; sleep 0.5; done
  opened=$(tr -d '\r\0' <"$opened_marker" 2>/dev/null)
  if [[ "$opened" == *'lumetra.exe"'*'"C:\users\Public\Shapes\frame 1.oma"'* ]]; then
    pass "opening an .oma file starts the installed (stand-in) lumetra.exe with its name"
  else
    fail "opening an .oma file: the stand-in lumetra.exe got [$opened]"
  fi
  rm -rf "$WINEPREFIX/drive_c/users/Public/Shapes" "$opened_marker"
fi
# The installed client draws a shape: every DLL and plugin it needs came
# with the setup program. Its settings go to a folder outside the prefix, so
# that the uninstall check below sees only what the setup program wrote.
if [ "$client_real" = 1 ]; then
  installed_png="$WINEPREFIX/drive_c/installed-render.png"
  sample_oma="Z:$(tr / '\\' <<<"$root/tests/data/oma-public/lens_protocol/R360_3.oma")"
  mkdir -p "$work/installed-home"
  LUMETRA_HOME="$work/installed-home" timeout 120 "$wine64" "$program_dir/lumetra.exe" render "$sample_oma" \
    --png 'C:\installed-render.png' >"$work/installed-render.log" 2>&1
  if [ -s "$installed_png" ] && "$host_build/tests/client/core/outline_box_check_tool" "$installed_png"; then
    pass "the installed lumetra.exe renders a shape from the install folder"
  else
    fail "the installed lumetra.exe render: $(tail -2 "$work/installed-render.log")"
  fi
  rm -f "$installed_png"
fi
# Installing again keeps the configuration in place: a C:\BreloOndex.cfg
# that turned up since is neither moved over it nor read.
echo "99,99,9600,8,0,0,0,0,," >"$old_cfg"
if run_setup "$setup" /S && [ "$(tr -d '\r' <"$cfg" 2>/dev/null)" = "$cfg_line" ] && [ -s "$old_cfg" ]; then
  pass "installing again: the configuration in ProgramData\\BreloOndex stays, a later C:\\BreloOndex.cfg is not moved over it"
else
  fail "installing again over a configuration in ProgramData\\BreloOndex"
fi
rm -f "$old_cfg"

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

# Nothing of ours is left; what the shop and the users put in place stays.
# Prints what is left of ours.
left_of_ours() {
  local keys new_files
  keys=$(present 64 "$uninstall_key" "$controls_only_key" "${oma_keys[@]}"; nothing_left)
  new_files=$(files_of_ours)
  [ -z "$keys" ] || echo "keys [$keys]"
  [ -z "$new_files" ] || echo "files [$new_files]"
  [ ! -e "$start_menu" ] || echo "the Start-menu folder"
}
if uninstall_quietly; then
  left=$(left_of_ours)
  kept=$(ls -A "$program_dir" 2>/dev/null | tr '\n' ' ')
  if [ -z "$left" ] && [ "$kept" = "GT3_USB.DLL " ] && [ -s "$cfg" ] && [ -s "$settings" ]; then
    pass "silent uninstall: no file, Start-menu entry, file type or key of ours left; the shop's files, the configuration and the user's settings stay"
  else
    fail "silent uninstall: left $left, in the folder [$kept]"
  fi
else
  fail "silent uninstall: no QuietUninstallString"
fi

# Earlier installations whose uninstaller a user could have put there: this
# product's entry names a folder users may write, the controls-only entry a
# folder in Program Files that holds no uninstaller and a command in that
# folder. Neither is run; both entries go; the setup installs into its own
# folder. A configuration in ProgramData stays as it is, and C:\BreloOndex.cfg
# beside it is left alone.
mkdir -p "$planted"
makensis -V1 -WX -DMARKER='C:\users\Public\planted-ran.txt' -DOUTFILE="$planted/uninstall.exe" \
  "$root/tests/windows/data/marker_program.nsi"
rm -f "$planted_marker"
echo "99,1,9600,8,0,0,0,0,," >"$old_cfg"
for entry in "$uninstall_key|C:\\users\\Public\\Planted" "$controls_only_key|C:\\Program Files\\Planted"; do
  key=${entry%%|*}
  timeout 60 "$wine64" reg add "$key" /v InstallLocation /d "${entry#*|}" /f >/dev/null 2>&1
  timeout 60 "$wine64" reg add "$key" /v UninstallString /d '"C:\users\Public\Planted\uninstall.exe"' /f >/dev/null 2>&1
  timeout 60 "$wine64" reg add "$key" /v QuietUninstallString /d '"C:\users\Public\Planted\uninstall.exe" /S' /f >/dev/null 2>&1
done
run_setup "$setup" /S
status=$?
sleep 2
if [ "$status" -eq 0 ] && [ ! -e "$planted_marker" ] && [ -s "$planted/uninstall.exe" ] &&
   [ "$(value_of "$uninstall_key" InstallLocation)" = 'C:\Program Files\Lumetra' ] &&
   [ -z "$(present 64 "$controls_only_key")" ] && [ -s "$program_files/Lumetra/BreloOndex.dll" ] &&
   registered_in 64 'Program Files\Lumetra\BreloOndex.dll' &&
   [ "$(tr -d '\r' <"$cfg")" = "$cfg_line" ] && [ -s "$old_cfg" ]; then
  pass "an uninstaller recorded in a folder users may write, or named by the entry's command, is not run; the setup installs into its own folder; the configuration in ProgramData stays"
else
  fail "planted uninstallers (exit $status): ran [$(cat "$planted_marker" 2>/dev/null)], InstallLocation $(value_of "$uninstall_key" InstallLocation)"
fi
rm -f "$old_cfg"

# /D: an existing folder that holds files and that users may change is
# refused (exit code 4) before anything changes; a new one is made and used.
run_setup "$setup" /S '/D=C:\users\Public\Planted'
status=$?
if [ "$status" -eq 4 ] && [ ! -e "$planted/BreloOndex.dll" ] && [ ! -e "$planted_marker" ] &&
   [ "$(value_of "$uninstall_key" InstallLocation)" = 'C:\Program Files\Lumetra' ] &&
   registered_in 64 'Program Files\Lumetra\BreloOndex.dll'; then
  pass "/D of a folder users may write that holds files: refused with exit code 4, the installation in place untouched"
else
  fail "/D of a folder users may write (exit $status)"
fi
shop_dir="$WINEPREFIX/drive_c/Shop/Tracing/Lumetra"
if run_setup "$built_setup" /S '/D=C:\Shop\Tracing\Lumetra' && [ -s "$shop_dir/BreloOndex.dll" ] && [ -s "$shop_dir/x86/BreloOndex.dll" ] &&
   [ "$(value_of "$uninstall_key" InstallLocation)" = 'C:\Shop\Tracing\Lumetra' ] &&
   [ ! -e "$program_files/Lumetra" ] && registered_in 64 'Shop\Tracing\Lumetra\BreloOndex.dll' &&
   registered_in 32 'Shop\Tracing\Lumetra\x86\BreloOndex.dll'; then
  pass "/D of a new folder (and new parents): installed there, the earlier installation in Program Files removed by its uninstaller"
else
  fail "/D of a new folder: InstallLocation $(value_of "$uninstall_key" InstallLocation)"
fi
if uninstall_quietly && left=$(left_of_ours) && [ -z "$left" ] && [ -s "$settings" ] && [ -s "$cfg" ]; then
  pass "silent uninstall from the /D folder: nothing of ours left; the configuration and the user's settings stay"
else
  fail "silent uninstall from the /D folder: left $left"
fi

fi


# 5. The client, lumetra.exe, beside the Linux build's lumetra on the same inputs.
if want 5 && [ "${#client_args[@]}" -gt 0 ]; then
note "lumetra.exe: version, render, import, convert, settings, trace, window, upload"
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

# The main window as a shop sees it: F5 (Start Tracing) traces from
# tracersim on COM3, the window shows the shape; the picture of the window,
# taken here from the X server, has the outline drawn lime; Alt+F4 closes it
# as the close box does (its size saved, exit status 0).
window_check() {
  local home="$client/window" wid="" status title="" lime
  mkdir -p "$home"
  printf '[MAIN]\r\nTracerModell=100\r\nTracerPort=COM3\r\nTracerDataRate=115200\r\nNOUPDATECHECK=1\r\n' >"$home/Lumetra.ini"
  LUMETRA_HOME="$(winpath "$home")" BRELOONDEX_DRIVE_C="$(winpath "$home")" \
    timeout 120 "$wine64" "$exe" >"$client/window.out" 2>&1 &
  local app=$!
  wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lumetra$' 2>/dev/null | head -1)
  if [ -z "$wid" ]; then
    kill "$app" 2>/dev/null; wait "$app"
    echo "no window"; return 1
  fi
  # Top left, so that the whole window is on the screen when it grows with the shape.
  timeout 20 xdotool windowmove --sync "$wid" 0 0 windowsize --sync "$wid" 960 720 2>/dev/null
  timeout 20 xdotool windowfocus --sync "$wid" key F5
  for _ in $(seq 300); do
    title=$(xdotool getwindowname "$wid" 2>/dev/null)
    [[ "$title" == *"traced shape"* ]] && break
    sleep 0.2
  done
  sleep 0.5  # the view's repaint after the title
  xwd -silent -id "$wid" | xwdtopnm 2>/dev/null | pnmtopng >"$work/lumetra-window.png"
  # Lime as the window tests count it; both sides' outlines make about 1000.
  lime=$(pngtopnm "$work/lumetra-window.png" | ppmhist -noheader | awk '$2 > 150 && $1 < 130 && $3 < 130 { n += $NF } END { print n + 0 }')
  timeout 20 xdotool windowfocus --sync "$wid" key alt+F4
  wait "$app"
  status=$?
  if [ -n "${LUMETRA_SCREENSHOT:-}" ]; then cp "$work/lumetra-window.png" "$LUMETRA_SCREENSHOT"; fi
  echo "title '$title', $lime lime pixels, exit $status"
  [[ "$title" == *"traced shape"* ]] && [ "$lime" -gt 800 ] && [ "$status" -eq 0 ] &&
    grep -q '^WindowGeometry=' "$home/Lumetra.ini"
}
if start_sim_pty --shape frame --sides both; then
  ln -sfn "$device" "$dosdevices/com3"
  window_started=$(date +%s)
  if outcome=$(window_check); then
    pass "lumetra.exe window: F5 traces over COM3, the picture shows the lime outline, Alt+F4 closes it ($outcome, $(($(date +%s) - window_started)) s)"
  else
    fail "lumetra.exe window: $outcome"; tail -5 "$client/window.out"
  fi
  kill "${pids[-1]}" 2>/dev/null
else
  fail "tracersim pty (lumetra.exe window)"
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
