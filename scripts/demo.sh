#!/usr/bin/env bash
# Traces a simulated frame tracer end to end: a simulator plays the tracer on
# a pseudo-terminal (or loopback TCP for Nidek LAN), ondex runs a job on COM3
# (or Port 99) against it and prints the OMA text (GetData 101, with its box
# measures HBOX, VBOX, DBL) and the compact text (GetData 0).
#   scripts/demo.sh [--family F] [simulator options]
# Without --family (or with --family oma) tracersim plays an OMA tracer and
# ondex runs a generic OMA job (type 13); extra arguments go to tracersim (for
# example --shape circle, --format 4, --fault garbage). With --family nidek,
# nidek-lan, x92, weco, gt1000, fd80 or excelon, vendorsim plays that maker's
# tracer and ondex uses the matching tracer type; extra arguments go to
# vendorsim (for example --eyes left, --pattern, --fault garbage --fault-step 1).
# DEMO_TIMEOUT (seconds, default 60) bounds the job: ondex stops it then.
# Needs a build in build/ (ninja -C build ondex tracersim vendorsim).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
family=oma
if [ "${1:-}" = "--family" ]; then
  family="${2:?--family needs a name}"
  shift 2
fi
case "$family" in
  oma) type=13; sim="$build/sims/tracersim/tracersim"; extra=() ;;
  nidek) type=10 ;;
  nidek-lan) type=14 ;;
  x92) type=32 ;;
  weco) type=50 ;;
  gt1000) type=41 ;;
  fd80) type=90 ;;
  excelon) type=97 ;;
  *) echo "unknown family $family" >&2; exit 2 ;;
esac
if [ "$family" != oma ]; then
  sim="$build/sims/vendorsim/vendorsim"
  extra=(--family "$family" --start-delay-ms 2000)
fi
ondex="$build/tools/ondex/ondex"
for exe in "$sim" "$ondex"; do
  [ -x "$exe" ] || { echo "missing $exe: build the targets tracersim, vendorsim and ondex first" >&2; exit 1; }
done

work="$(mktemp -d)"
fifo="$work/device"
mkfifo "$fifo"
if [ "$family" = nidek-lan ]; then
  "$sim" tcp-server --port 0 --reply-timeout 60000 "${extra[@]}" "$@" >"$fifo" &
else
  "$sim" pty --reply-timeout 60000 "${extra[@]}" "$@" >"$fifo" &
fi
sim_pid=$!
cleanup() { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

read -r device <"$fifo"
cd "$work"
if [ "$family" = nidek-lan ]; then
  echo "simulated tracer on 127.0.0.1:$device" >&2
  "$ondex" --type "$type" --port 99 --ip 127.0.0.1 --ip-port "$device" trace --get 101 --get 0 --timeout "${DEMO_TIMEOUT:-60}"
else
  echo "simulated tracer on $device (BRELOONDEX_COM3)" >&2
  BRELOONDEX_COM3="$device" "$ondex" --type "$type" --port 3 --rate 115200 trace --get 101 --get 0 --timeout "${DEMO_TIMEOUT:-60}"
fi
