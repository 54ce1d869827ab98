#!/usr/bin/env bash
# Runs a command in a throwaway GNOME session as libproxy sees one: its own
# D-Bus session (dconf keeps the settings that gsettings writes), a throwaway
# HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR, and the desktop named as a real
# GNOME session names it: XDG_CURRENT_DESKTOP=GNOME (which libproxy 0.5 reads)
# and DESKTOP_SESSION=gnome (which libproxy 0.4 reads). The command sets the
# proxy setting itself with gsettings.
set -euo pipefail
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/korvane-gnome.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
mkdir -m 700 "$sandbox/home" "$sandbox/runtime"
status=0
# The settings service is started by the session bus with the bus's
# environment, so the throwaway folders are set before the bus starts.
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u GNOME_DESKTOP_SESSION_ID \
    HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/home/.config" \
    XDG_RUNTIME_DIR="$sandbox/runtime" XDG_CURRENT_DESKTOP=GNOME DESKTOP_SESSION=gnome dbus-run-session -- "$@" || status=$?
exit $status
