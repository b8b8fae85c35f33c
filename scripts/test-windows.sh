#!/usr/bin/env bash
# Builds the driver for Windows (mingw-w64: BreloOndex.dll, ondex.exe, the test
# programs) and runs the Windows tests under Wine in a fresh prefix:
#   1. the driver's test suite, cross-built (ctest, Wine as the emulator),
#      with a COM port pair (socat) mapped into the prefix for the serial tests;
#   2. end to end: the Linux tracersim on a pseudo-terminal mapped as COM3, and
#      on loopback TCP, traced by the Windows ondex.exe; the shape must equal
#      the Linux ondex's;
#   3. the COM control: regsvr32 (twice), a JScript run by Wine's cscript
#      (SetData/GetData on a stored OMA text, compared byte for byte with the
#      Linux build), a C++ host receiving TraceEvent through the connection
#      point during a trace on COM3, and regsvr32 /u leaving no key behind.
# Prints one closing line "windows: N passed, N failed" and exits non-zero on
# any failure. BUILD_DIR (default build) holds the Linux tracersim and ondex;
# WINDOWS_BUILD_DIR (default build-windows) the cross build.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh || { echo "windows: 0 passed, 1 failed"; exit 1; }

started=$(date +%s)
host_build="$(realpath -m "${BUILD_DIR:-build}")"
win_build="$(realpath -m "${WINDOWS_BUILD_DIR:-build-windows}")"
jobs="${JOBS:-$(nproc)}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
passed=0
failed=0
note() { echo "-- $*"; }
pass() { passed=$((passed + 1)); echo "ok: $1"; }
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
ninja -C "$host_build" -j "$jobs" tracersim ondex >/dev/null || { fail "build tracersim and ondex"; finish; }
sim="$host_build/sims/tracersim/tracersim"
linux_ondex="$host_build/tools/ondex/ondex"

note "Windows build ($win_build)"
cmake -S . -B "$win_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DONDEX_WERROR=ON "${launcher[@]}" >/dev/null || { fail "configure $win_build"; finish; }
if ninja -C "$win_build" -j "$jobs"; then pass "build BreloOndex.dll, ondex.exe and the tests"; else fail "Windows build"; finish; fi
bin="$win_build/bin"

work="$(mktemp -d)"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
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

# 1. The test suite. The serial tests get COM5 and COM6, joined by socat.
socat pty,raw,echo=0,link="$work/com5" pty,raw,echo=0,link="$work/com6" &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/com5" ] && [ -e "$work/com6" ] && break; sleep 0.1; done
ln -sfn "$(readlink -f "$work/com5")" "$dosdevices/com5"
ln -sfn "$(readlink -f "$work/com6")" "$dosdevices/com6"
note "driver tests under Wine"
ctest_log="$work/ctest.log"
(cd "$win_build" && ONDEX_TEST_COM_PAIR=5,6 timeout 600 ctest --output-on-failure -j 2) | tee "$ctest_log"
while read -r line; do
  case "$line" in
    *"Test #"*Passed*) pass "ctest $(echo "$line" | awk '{print $4}')" ;;
    *"Test #"*) fail "ctest $(echo "$line" | awk '{print $4}')" ;;
  esac
done < <(grep -E "^ *[0-9]+/[0-9]+ Test +#" "$ctest_log")
grep -q "tests passed" "$ctest_log" || fail "ctest did not finish"

# 2. End to end through the Win32 serial port and TCP.
cd "$work"
note "end to end: tracersim on COM3, Windows ondex.exe"
if start_sim_pty --shape frame --sides both; then
  ln -sfn "$device" "$dosdevices/com3"
  timeout 120 wine "$bin/ondex.exe" --type 13 --port 3 --rate 115200 trace --get 0 --get 101 --timeout 60 \
    >"$work/win_serial.out" 2>"$work/win_serial.err"
  status=$?
  kill "${pids[-1]}" 2>/dev/null
  if start_sim_pty --shape frame --sides both; then
    BRELOONDEX_COM3="$device" timeout 120 "$linux_ondex" --type 13 --port 3 --rate 115200 trace --get 0 --get 101 \
      --timeout 60 >"$work/linux_serial.out" 2>/dev/null
    kill "${pids[-1]}" 2>/dev/null
  fi
  if [ "$status" -eq 0 ] && [ -s "$work/win_serial.out" ] && cmp -s "$work/win_serial.out" "$work/linux_serial.out"; then
    pass "ondex.exe traces over COM3 (Win32 serial), same shape as Linux"
  else
    fail "ondex.exe over COM3 (exit $status)"; tail -5 "$work/win_serial.err"; diff <(head -c 300 "$work/win_serial.out") <(head -c 300 "$work/linux_serial.out") | head -5
  fi
else
  fail "tracersim pty"
fi

note "end to end: tracersim tcp-server on loopback, Windows ondex.exe (Port 99)"
"$sim" tcp-server --port 0 --shape frame --sides both --reply-timeout 60000 >"$work/tcp.port" 2>>"$work/sim.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/tcp.port" ] && break; sleep 0.1; done
tcp_port="$(grep -oE '[0-9]+' "$work/tcp.port" | tail -1)"
timeout 120 wine "$bin/ondex.exe" --type 13 --port 99 --ip 127.0.0.1 --ip-port "${tcp_port:-1}" trace --get 0 --get 101 \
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
  timeout 60 wine "$bin/ondex.exe" --type 13 --port 3 trace --timeout 2 >/dev/null 2>"$work/win_stop.err"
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

# 3. The COM control.
note "COM control: registration, cscript, C++ host"
keys=(
  'HKCR\CLSID\{CC086177-91CB-4BDD-AF4C-AA5667715EF3}' 'HKCR\CLSID\{1F0E21A6-024C-4893-B625-6BA5F45E85CB}'
  'HKCR\BreloOndex.OndexCtrl.1' 'HKCR\ONDEX.OndexPropPage.1' 'HKCR\TypeLib\{684CEE5C-55B8-48F5-AC07-F75A7BE7580B}'
  'HKCR\Interface\{51E64D34-218E-4B67-A91E-1B30DD5BB7EC}' 'HKCR\Interface\{E0DC5176-670C-4FE9-8AF1-63E14B1B6CA0}'
)
keys_present() {  # prints how many of the control's keys exist
  local n=0
  for k in "${keys[@]}"; do timeout 60 wine reg query "$k" >/dev/null 2>&1 && n=$((n + 1)); done
  echo "$n"
}
if timeout 60 wine regsvr32 /s "$bin/BreloOndex.dll" && timeout 60 wine regsvr32 /s "$bin/BreloOndex.dll" &&
   [ "$(keys_present)" -eq "${#keys[@]}" ] &&
   timeout 60 wine reg query 'HKCR\CLSID\{CC086177-91CB-4BDD-AF4C-AA5667715EF3}\MiscStatus\1' | grep -q 131473 &&
   timeout 60 wine reg query 'HKCR\CLSID\{CC086177-91CB-4BDD-AF4C-AA5667715EF3}\InprocServer32' /v ThreadingModel | grep -q Apartment; then
  pass "regsvr32 registers (twice) the class, ProgIDs, property page and type library"
else
  fail "regsvr32"
fi

cp "$root/tests/windows/com_script_test.js" "$root/tests/windows/data/stored_answer.hex" "$work/"
"$linux_ondex" set-data 53 --get 0 --get 100 --get 101 --get 1024 --get 50 <"$work/stored_answer.hex" \
  >"$work/linux_setdata.out" 2>/dev/null
if timeout 120 wine cscript //nologo com_script_test.js stored_answer.hex script.out && [ -s "$work/linux_setdata.out" ] &&
   cmp -s "$work/script.out" "$work/linux_setdata.out"; then
  pass "cscript: ProgID, properties, SetData and GetData equal the Linux build's output"
else
  fail "cscript SetData/GetData"
fi

if start_sim_pty --shape ellipse; then
  ln -sfn "$device" "$dosdevices/com3"
  if timeout 120 wine "$bin/ondex_com_client.exe" 13 3 >"$work/client.out" 2>&1 && grep -q "^TraceEvent 9 " "$work/client.out" &&
     ! grep -q "(other thread)" "$work/client.out"; then
    pass "C++ host: TraceEvent through the connection point on its own thread, GetData in the handler"
  else
    fail "C++ host events"; grep -a "TraceEvent" "$work/client.out" | tail -5
  fi
  kill "${pids[-1]}" 2>/dev/null
else
  fail "tracersim pty for the C++ host"
fi

if timeout 60 wine regsvr32 /s /u "$bin/BreloOndex.dll" && [ "$(keys_present)" -eq 0 ]; then
  pass "regsvr32 /u leaves no key behind"
else
  fail "regsvr32 /u (keys left: $(keys_present))"
fi

finish
