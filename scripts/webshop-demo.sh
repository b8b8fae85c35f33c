#!/usr/bin/env bash
# Uploads a shape to the reference webshop on loopback: webshopsim serves both
# services, lumetra lists the account and uploads an OMA file (default: a
# public test shape) under it, and webshopsim reports what it received.
# The demo runs without a session bus, so its password never reaches your own
# keyring (lumetra says that it keeps it for the session only).
# Needs a build in build/ (ninja -C build lumetra webshopsim).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
sim="$build/sims/webshopsim/webshopsim"
lumetra="$build/client/app/lumetra"
shape="${1:-$root/tests/data/oma-public/lens_protocol/R360_3.oma}"
for exe in "$sim" "$lumetra"; do
  [ -x "$exe" ] || { echo "missing $exe: build the targets webshopsim and lumetra first" >&2; exit 1; }
done

work="$(mktemp -d)"
fifo="$work/url"
mkfifo "$fifo"
"$sim" >"$fifo" &
sim_pid=$!
cleanup() { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
exec 3<"$fifo"
read -r url <&3
echo "reference webshop at $url" >&2

printf '[WEBSHOP]\r\nB2BHost=%s\r\nCalcHost=%s\r\n[USER0001]\r\nCompanyId=BOW\r\neMail=demo@example.com\r\nPassword=demo\r\n' \
  "$url" "$url" >"$work/Lumetra.ini"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus
unset DISPLAY WAYLAND_DISPLAY
"$lumetra" accounts --settings "$work/Lumetra.ini"
"$lumetra" upload --account 1 --name "demo shape" --settings "$work/Lumetra.ini" "$shape"
cat "$work/Lumetra.LOG"
kill "$sim_pid"
wait "$sim_pid" || true
cat <&3
