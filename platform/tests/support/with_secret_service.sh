#!/bin/sh
# Runs a program inside a private D-Bus session holding a fresh GNOME Keyring, unlocked with a
# throw-away password, in a throw-away home folder. Fails when either is missing: the install script
# provides both.
if ! command -v dbus-run-session >/dev/null || ! command -v dbus-send >/dev/null ||
   ! command -v gnome-keyring-daemon >/dev/null; then
  echo "no Secret Service can run here: dbus-run-session, dbus-send or gnome-keyring-daemon is missing (run scripts/install-deps)"
  exit 1
fi
# The session's output goes to a file, shown once the session has ended: a keyring daemon that
# outlives the session holds the output it was started with, and holding the test runner's pipe it
# would keep the runner waiting long after the program itself has finished.
out=$(mktemp) || exit 1
dbus-run-session -- sh -c '
  HOME=$(mktemp -d) && export HOME
  eval "$(printf "%s" throwaway | gnome-keyring-daemon --unlock --components=secrets)"
  # The daemon claims the Secret Service name on the bus a moment after it has forked: a program
  # that asks before then has the bus start a second daemon, whose new keyring is locked and wants
  # a prompt. The program starts once the name has its owner (within 10 s).
  tries=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
    tries=$((tries + 1))
    [ "$tries" -ge 200 ] && break
    sleep 0.05
  done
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
