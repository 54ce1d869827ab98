#!/usr/bin/env bash
# The Windows build under Wine at 144 dpi (LogPixels, as the display settings
# set it for 150 %): the window opens at 1470 x 1020 and its text is drawn at
# 1.5 times the size it has at 96 dpi (the headline's ink measured in a
# screenshot at each dpi). Wine keeps the minimum size on its Windows side,
# not in the X11 hints, so it is not read here.
# usage: wine_display_scale.sh BUILD-WINDOWS-FOLDER, with WINEPREFIX set and
# the wineserver stopped or stoppable; uses its own Xvfb and Wine session.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEDEBUG=-all KORVANE_UPDATE_FEED=http://127.0.0.1:9/feed KORVANE_TEST_SERVICE_BASE=http://127.0.0.1:9
# Room for the window at 150 %, so all of it can be read back.
export KORVANE_XVFB_SCREEN=2560x1600x24
source "$root/scripts/xvfb.sh"
finish() {
  "$wine" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
  "$wineserver" -k 2>/dev/null || true
  run_with_limit 60 "Wine's processes to end" "$wineserver" -w 2>/dev/null || true
  stop_xvfb
}
trap finish EXIT
# Wine's desktop keeps the display it started with: a new session on ours.
"$wineserver" -k 2>/dev/null || true
run_with_limit 60 "Wine's processes to end" "$wineserver" -w || true
start_xvfb
"$wineserver" -p
run_with_limit 180 wineboot sh -c '"$0" wineboot --init >/dev/null 2>&1' "$wine"

# Prints "WIDTHxHEIGHT TEXT_HEIGHT" for one run of the exe
# and saves its screenshot. The text height is that of the headline, the
# tallest line: the ink between the header and the sign-in button's card.
measure() {
  local dpi=$1 shot=$2 window="" pid
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  "$wine" "$build/korvaneclient.exe" >"$build/korvaneclient-wine-$dpi-dpi.log" 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    window=$(xdotool search --name '^KorvaneClient$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "wine at $dpi dpi: no window" >&2; kill $pid; return 1; }
  local drawn=0
  for _ in $(seq 150); do
    if import -window "$window" "$shot" 2>/dev/null \
        && [ "$(convert "$shot" -format '%[fx:standard_deviation>0.01]' info: 2>/dev/null)" = 1 ]; then
      drawn=1
      break
    fi
    sleep 0.2
  done
  [ $drawn = 1 ] || { echo "wine at $dpi dpi: the window never drew" >&2; kill $pid; return 1; }
  # Read once two screenshots in a row are the same: the window has settled.
  local previous="$shot.previous.png" settled=0
  for _ in $(seq 150); do
    cp "$shot" "$previous"
    sleep 0.2
    import -window "$window" "$shot"
    if compare -metric AE "$previous" "$shot" null: 2>/dev/null; then
      settled=1
      break
    fi
  done
  rm -f "$previous"
  [ $settled = 1 ] || { echo "wine at $dpi dpi: the window kept changing" >&2; kill $pid; return 1; }
  local size scale top bottom text
  size=$(xwininfo -id "$window" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h}')
  scale=$(awk -v d="$dpi" 'BEGIN { print d / 96 }')
  # The headline lies 58 points (the header) plus margins below the top; its
  # ink is the only one in the band from 80 to 120 points.
  top=$(awk -v s="$scale" 'BEGIN { printf "%d", 80 * s }')
  bottom=$(awk -v s="$scale" 'BEGIN { printf "%d", 40 * s }')
  text=$(convert "$shot" -crop "x$bottom+0+$top" +repage -fuzz 10% -trim -format '%h' info:)
  "$build/x11-close-window" KorvaneClient >/dev/null 2>&1 || true
  wait_for_exit $pid 30 "the launcher under Wine to end after its window was closed" || true
  echo "$size $text"
}

read -r size_96 text_96 < <(measure 96 "$build/korvaneclient-wine-96-dpi.png" | tail -n 1)
read -r size_144 text_144 < <(measure 144 "$build/korvaneclient-wine-144-dpi.png" | tail -n 1)
echo "wine 96 dpi: window $size_96, headline ink $text_96 px high"
echo "wine 144 dpi: window $size_144, headline ink $text_144 px high" \
     "($build/korvaneclient-wine-144-dpi.png)"
status=0
[ "$size_96" = 980x680 ] || { echo "wine: at 96 dpi the window is $size_96, not 980x680" >&2; status=1; }
[ "$size_144" = 1470x1020 ] || { echo "wine: at 144 dpi the window is $size_144, not 1470x1020" >&2; status=1; }
awk -v a="$text_96" -v b="$text_144" 'BEGIN { exit !(b >= a * 1.5 - 2 && b <= a * 1.5 + 2) }' \
  || { echo "wine: the headline is $text_144 px high at 144 dpi, not 1.5 x $text_96" >&2; status=1; }
exit $status
