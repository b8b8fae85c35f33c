#!/usr/bin/env bash
# Without LUMETRA_HOME the client keeps its settings in $XDG_CONFIG_HOME/Lumetra
# and its log in $XDG_STATE_HOME/Lumetra, and the driver its files in the
# BreloOndex folders beside them; a writable program folder stays untouched,
# except that a Lumetra.ini an older version left there is copied over once.
#   xdg_folders_test.sh LUMETRA
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program="$work/program"
mkdir -p "$program" "$work/home" "$work/cwd" "$work/config/BreloOndex" "$work/runtime"
chmod 700 "$work/runtime"
cp "$1" "$program/lumetra"
# The driver's debug switch, where service staff put it: its event log follows.
touch "$work/config/BreloOndex/debugON.txt"
printf '[MAIN]\r\nTracerModell=13\r\nTracerPort=COM9\r\nNOUPDATECHECK=1\r\n[PORTS]\r\nCOM9=%s\r\n' \
  "$work/no-such-device" >"$program/Lumetra.ini"
listing() { find "$program" -mindepth 1 -printf '%P %s %T@\n' | sort; }
before=$(listing)

cd "$work/cwd"
run() {
  env -u LUMETRA_HOME -u BRELOONDEX_HOME -u BRELOONDEX_DRIVE_C HOME="$work/home" \
    XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" \
    XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
    "$program/lumetra" trace --timeout 20 2>"$work/err.txt" || true
}
run
grep -q "settings of an older version were copied from $program/Lumetra.ini to $work/config/Lumetra/Lumetra.ini" \
  "$work/err.txt" || { cat "$work/err.txt"; echo "no notice of the copied settings"; exit 1; }
cmp "$program/Lumetra.ini" "$work/config/Lumetra/Lumetra.ini"
[ -s "$work/state/Lumetra/Lumetra.LOG" ] || { echo "no log in the state folder"; ls -R "$work"; exit 1; }
# The trace job ran in the driver (and failed on the missing device); the
# driver logged it in its state folder.
grep -q "Tracer started" "$work/err.txt" || { cat "$work/err.txt"; exit 1; }
grep -q " : 0 : Tracer started" "$work/state/BreloOndex/OndexPlus.log" ||
  { echo "no driver log in the state folder"; ls -R "$work/state"; exit 1; }

# Once only: the second start says nothing and keeps the copy.
echo "kept" >>"$work/config/Lumetra/Lumetra.ini"
run
grep -q "older version" "$work/err.txt" && { echo "copied twice"; exit 1; }
grep -q "kept" "$work/config/Lumetra/Lumetra.ini"

after=$(listing)
[ "$before" = "$after" ] || { echo "the program folder changed:"; diff <(echo "$before") <(echo "$after"); exit 1; }
[ -z "$(ls -A "$work/cwd")" ] || { echo "files in the current directory:"; ls -A "$work/cwd"; exit 1; }
[ -z "$(ls -A "$work/home")" ] || { echo "files under HOME:"; find "$work/home"; exit 1; }
echo "ok"
