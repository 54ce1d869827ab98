#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server. Xvfb picks a free
# display number itself (-displayfd), so parallel tests never collide.
set -euo pipefail
numberfile=$(mktemp "${TMPDIR:-/tmp}/korvane-display.XXXXXX")
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; rm -f "$numberfile"' EXIT
for _ in $(seq 1 500); do
  [ -s "$numberfile" ] && break
  sleep 0.01
done
[ -s "$numberfile" ] || { echo "with-display: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$numberfile")"
status=0
"$@" || status=$?
exit $status
