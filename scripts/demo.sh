#!/usr/bin/env bash
# Traces a simulated frame tracer end to end: tracersim plays the tracer on a
# pseudo-terminal, ondex runs a generic OMA job (type 13) on COM3 against it
# and prints the OMA text (GetData 101, with its box measures HBOX, VBOX, DBL)
# and the compact text (GetData 0). Extra arguments go to tracersim (for example
# --shape circle, --format 4, --fault garbage). DEMO_TIMEOUT (seconds, default
# 60) bounds the job: ondex stops it then.
# Needs a build in build/ (cmake -S . -B build -G Ninja && ninja -C build ondex tracersim).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
sim="$build/sims/tracersim/tracersim"
ondex="$build/tools/ondex/ondex"
for exe in "$sim" "$ondex"; do
  [ -x "$exe" ] || { echo "missing $exe: build the targets tracersim and ondex first" >&2; exit 1; }
done

work="$(mktemp -d)"
fifo="$work/device"
mkfifo "$fifo"
"$sim" pty --reply-timeout 60000 "$@" >"$fifo" &
sim_pid=$!
cleanup() { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

read -r device <"$fifo"
echo "simulated tracer on $device (BRELOONDEX_COM3)" >&2
cd "$work"
BRELOONDEX_COM3="$device" "$ondex" --type 13 --port 3 --rate 115200 trace --get 101 --get 0 --timeout "${DEMO_TIMEOUT:-60}"
