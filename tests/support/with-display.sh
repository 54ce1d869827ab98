#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server (scripts/xvfb.sh),
# so parallel tests never collide.
set -euo pipefail
source "$(dirname "$0")/../../scripts/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb
status=0
"$@" || status=$?
exit $status
