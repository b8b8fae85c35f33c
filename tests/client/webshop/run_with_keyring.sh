#!/bin/sh
# Runs a test program inside a private D-Bus session with an unlocked
# gnome-keyring, so that it never touches the user's own keyring.
set -eu
exec timeout 110 dbus-run-session -- sh -c '
  XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; HOME=$(mktemp -d)
  export XDG_RUNTIME_DIR HOME
  unset DISPLAY WAYLAND_DISPLAY
  echo "keyring-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  status=0; "$@" || status=$?
  rm -rf "$XDG_RUNTIME_DIR" "$HOME"
  exit $status' sh "$@"
