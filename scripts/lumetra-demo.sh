#!/usr/bin/env bash
# Traces a simulated frame tracer with the Lumetra client: tracersim plays the
# tracer on a pseudo-terminal, a settings file maps COM1 to it (section PORTS),
# and `lumetra trace` prints the web OMA text and the box line and saves the
# shape view as a picture. Extra arguments go to tracersim (for example
# --shape ellipse, --sides right, --fault silence).
# Needs a build in build/ (cmake -S . -B build -G Ninja && ninja -C build lumetra tracersim).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
sim="$build/sims/tracersim/tracersim"
lumetra="$build/client/app/lumetra"
for exe in "$sim" "$lumetra"; do
  [ -x "$exe" ] || { echo "missing $exe: build the targets tracersim and lumetra first" >&2; exit 1; }
done
picture="$(pwd)/shape.png"

work="$(mktemp -d)"
fifo="$work/device"
mkfifo "$fifo"
"$sim" pty --reply-timeout 60000 "$@" >"$fifo" &
sim_pid=$!
cleanup() { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

read -r device <"$fifo"
echo "simulated tracer on $device (COM1)" >&2
# The settings file of a shop: the generic OMA tracer on COM1 at 115200 baud.
printf '[MAIN]\r\nTracerModell=100\r\nTracerPort=COM1\r\nTracerDataRate=115200\r\nNOUPDATECHECK=1\r\n[PORTS]\r\nCOM1=%s\r\n' \
  "$device" >"$work/Lumetra.ini"
status=0
(cd "$work" && LUMETRA_HOME="$work" "$lumetra" trace --png "$picture" --timeout 60) || status=$?
[ "$status" -eq 0 ] && echo "the shape view is in $picture" >&2
exit "$status"
