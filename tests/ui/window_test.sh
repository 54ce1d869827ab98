#!/bin/sh
# The real program under Xvfb: one window titled KorvaneClient, 980 × 680 with
# a minimum of 860 × 600, exit status 0 when it is closed; without a display,
# "Error: " and GLFW's description on standard error and exit status 1.
# usage: window_test.sh KORVANECLIENT X11-CLOSE-WINDOW
set -eu
program=$1 closer=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# Its own runtime folder too: a launcher running elsewhere for this user
# would take this start's place.
mkdir -m 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
# The update check at start goes to loopback, where nothing answers, so the
# test never looks up a real host name.
export KORVANE_UPDATE_FEED=http://127.0.0.1:9/updates

if env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>"$home/stderr"; then
  echo "started without a display" >&2; exit 1
else
  status=$?
fi
[ "$status" = 1 ] || { echo "exit status $status without a display" >&2; exit 1; }
grep -q '^Error: .' "$home/stderr" || { echo "stderr: $(cat "$home/stderr")" >&2; exit 1; }

scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
# A private Xvfb whose display number the server picks itself, so window
# tests running side by side never take the same one.
"$(dirname "$0")/../support/with-display.sh" \
  "$scripts/open-and-close-window" --minimum 860x600 "$closer" "$home/window.png" -- "$program"
