#!/usr/bin/env bash
# Runs scripts/demo.sh with one simulator fault and checks how the job ends:
# demo_fault.sh BUILD_DIR FAULT EXIT_STATUS EVENT_LINE [TIMEOUT_SECONDS]
set -uo pipefail
build="$1" fault="$2" want_status="$3" want_event="$4"
root="$(cd "$(dirname "$0")/../.." && pwd)"
err="$(mktemp)"
trap 'rm -f "$err"' EXIT
BUILD_DIR="$build" DEMO_TIMEOUT="${5:-60}" bash "$root/scripts/demo.sh" --fault "$fault" >/dev/null 2>"$err"
status=$?
last="$(grep '^event ' "$err" | grep -v '^event 5[01] ' | tail -1)"
if [ "$status" != "$want_status" ] || ! grep -qxF "$want_event" "$err"; then
  echo "fault $fault: exit $status (want $want_status), last job event: $last (want the line: $want_event)" >&2
  cat "$err" >&2
  exit 1
fi
echo "fault $fault: exit $status, $want_event"
