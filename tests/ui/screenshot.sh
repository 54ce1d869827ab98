#!/bin/sh
# Draws one situation in the real window under Xvfb and saves it as a PNG.
# usage: screenshot.sh UI-SNAPSHOT SITUATION OUT-DIR [COPY-TO.png]
set -eu
snapshot=$1 situation=$2 out=$3 copy=${4:-}
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# A private Xvfb whose display number the server picks itself, so window
# tests running side by side never take the same one.
HOME=$home XDG_CONFIG_HOME=$home/config \
  "$(dirname "$0")/../support/with-display.sh" "$snapshot" "$situation" "$home/frame.ppm"
# -strip: no time stamps, so an unchanged window gives an unchanged file.
convert "$home/frame.ppm" -strip "$out/$situation.png"
size=$(identify -format '%wx%h' "$out/$situation.png")
[ "$size" = 980x680 ] || { echo "screenshot is $size, not 980x680" >&2; exit 1; }
# A drawn window has far more than the two or three colours of an empty one.
colours=$(identify -format '%k' "$out/$situation.png")
[ "$colours" -gt 50 ] || { echo "screenshot has only $colours colours" >&2; exit 1; }
if [ -n "$copy" ]; then cp "$out/$situation.png" "$copy"; fi
echo "$out/$situation.png"
