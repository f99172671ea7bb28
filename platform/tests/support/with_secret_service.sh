#!/bin/sh
# Runs a program inside a private D-Bus session holding a fresh GNOME Keyring, unlocked with a
# throw-away password, in a throw-away home folder. Fails when either is missing: the install script
# provides both.
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  echo "no Secret Service can run here: dbus-run-session or gnome-keyring-daemon is missing (run scripts/install-deps)"
  exit 1
fi
# The session's output goes to a file, shown once the session has ended: a keyring daemon that
# outlives the session holds the output it was started with, and holding the test runner's pipe it
# would keep the runner waiting long after the program itself has finished.
out=$(mktemp) || exit 1
dbus-run-session -- sh -c '
  HOME=$(mktemp -d) && export HOME
  eval "$(printf "%s" throwaway | gnome-keyring-daemon --unlock --components=secrets)"
  "$@"; rc=$?
  # The keyring daemons of this session (the one started above, and one the bus may have started
  # on demand) do not always end with it: every process that names this bus in its environment goes.
  for pid in $(pgrep gnome-keyring); do
    { tr "\\0" "\\n" <"/proc/$pid/environ"; } 2>/dev/null | grep -qF "$DBUS_SESSION_BUS_ADDRESS" && kill "$pid"
  done
  rm -rf "$HOME"
  exit $rc' sh "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out"
rm -f "$out"
exit $rc
