#!/usr/bin/env bash
# Runs a program that must fail: checks its exit status and that its standard
# error holds a message. expect_exit.sh STATUS MESSAGE PROGRAM [ARGS...]
set -u
want_status="$1" want_message="$2"
shift 2
err="$(mktemp)"
trap 'rm -f "$err"' EXIT
"$@" >/dev/null 2>"$err"
status=$?
if [ "$status" != "$want_status" ] || ! grep -qF -- "$want_message" "$err"; then
  echo "exit $status (want $want_status); standard error:" >&2
  cat "$err" >&2
  echo "(want a line containing: $want_message)" >&2
  exit 1
fi
