#!/bin/sh
# Runs a program inside a private D-Bus session holding a fresh GNOME Keyring, unlocked with a
# throw-away password, in a throw-away home folder. Fails when either is missing: the install script
# provides both.
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  echo "no Secret Service can run here: dbus-run-session or gnome-keyring-daemon is missing (run scripts/install-deps)"
  exit 1
fi
exec dbus-run-session -- sh -c '
  HOME=$(mktemp -d) && export HOME
  eval "$(printf "%s" throwaway | gnome-keyring-daemon --unlock --components=secrets)"
  "$@"; rc=$?
  rm -rf "$HOME"
  exit $rc' sh "$@"
