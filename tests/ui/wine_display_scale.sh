#!/usr/bin/env bash
# The Windows build under Wine at the display scales players set (LogPixels,
# as the display settings set it):
# - on a screen that holds it, at 144 dpi (150 %) the window opens at
#   1470 x 1020 and its text is drawn at 1.5 times the size it has at 96 dpi
#   (the headline's ink measured in a screenshot at each dpi);
# - on a 1366 x 768 laptop screen at 120 dpi (125 %) with a 48-pixel panel
#   below, the 1225 x 850 window and its title bar do not fit: the window
#   keeps its width, takes the height the work area leaves and lies inside it,
#   and its minimum size is no larger (read from Windows' side with
#   window-info.exe: Wine keeps the minimum there, not in the X11 hints).
# usage: wine_display_scale.sh BUILD-WINDOWS-FOLDER X11-TOOLS-FOLDER, with WINEPREFIX set and
# the wineserver stopped or stoppable; uses its own Xvfb and Wine sessions,
# and x11-close-window and x11-work-area built into X11-TOOLS-FOLDER.
set -euo pipefail
build=$1
tools=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEDEBUG=-all KORVANE_UPDATE_FEED=http://127.0.0.1:9/feed KORVANE_TEST_SERVICE_BASE=http://127.0.0.1:9
source "$root/scripts/xvfb.sh"
end_session() {
  "$wine" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
  "$wineserver" -k 2>/dev/null || true
  run_with_limit 60 "Wine's processes to end" "$wineserver" -w 2>/dev/null || true
  stop_xvfb
}
trap end_session EXIT
# start_session SCREEN [X Y WIDTH HEIGHT]: an Xvfb of that size, with that
# work area if given, and a Wine session on it (Wine's desktop keeps the
# display and the work area it started with).
start_session() {
  export KORVANE_XVFB_SCREEN=$1
  shift
  "$wineserver" -k 2>/dev/null || true
  run_with_limit 60 "Wine's processes to end" "$wineserver" -w || true
  start_xvfb
  if [ $# = 4 ]; then "$tools/x11-work-area" "$@"; fi
  "$wineserver" -p
  run_with_limit 180 wineboot sh -c '"$0" wineboot --init >/dev/null 2>&1' "$wine"
}

# open_window DPI SHOT: starts the exe at that dpi, waits until its window has
# drawn and saves a screenshot; sets window and pid.
open_window() {
  local dpi=$1 shot=$2
  window=""
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  "$wine" "$build/korvaneclient.exe" >"${shot%.png}.log" 2>&1 &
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
}

close_window() {
  "$tools/x11-close-window" KorvaneClient >/dev/null 2>&1 || true
  wait_for_exit $pid 30 "the launcher under Wine to end after its window was closed" || true
}

# Prints "WIDTHxHEIGHT TEXT_HEIGHT" for one run of the exe
# and saves its screenshot. The text height is that of the headline, the
# tallest line: the ink between the header and the sign-in button's card.
measure() {
  local dpi=$1 shot=$2
  open_window "$dpi" "$shot" >&2
  local size scale top bottom text
  size=$(xwininfo -id "$window" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h}')
  scale=$(awk -v d="$dpi" 'BEGIN { print d / 96 }')
  # The headline lies 58 points (the header) plus margins below the top; its
  # ink is the only one in the band from 80 to 120 points.
  top=$(awk -v s="$scale" 'BEGIN { printf "%d", 80 * s }')
  bottom=$(awk -v s="$scale" 'BEGIN { printf "%d", 40 * s }')
  text=$(convert "$shot" -crop "x$bottom+0+$top" +repage -fuzz 10% -trim -format '%h' info:)
  close_window >&2
  echo "$size $text"
}

status=0
# Room for the window at 150 %, so all of it can be read back.
start_session 2560x1600x24
read -r size_96 text_96 < <(measure 96 "$build/korvaneclient-wine-96-dpi.png" | tail -n 1)
read -r size_144 text_144 < <(measure 144 "$build/korvaneclient-wine-144-dpi.png" | tail -n 1)
echo "wine 96 dpi: window $size_96, headline ink $text_96 px high"
echo "wine 144 dpi: window $size_144, headline ink $text_144 px high" \
     "($build/korvaneclient-wine-144-dpi.png)"
[ "$size_96" = 980x680 ] || { echo "wine: at 96 dpi the window is $size_96, not 980x680" >&2; status=1; }
[ "$size_144" = 1470x1020 ] || { echo "wine: at 144 dpi the window is $size_144, not 1470x1020" >&2; status=1; }
awk -v a="$text_96" -v b="$text_144" 'BEGIN { exit !(b >= a * 1.5 - 2 && b <= a * 1.5 + 2) }' \
  || { echo "wine: the headline is $text_144 px high at 144 dpi, not 1.5 x $text_96" >&2; status=1; }
end_session

start_session 1366x768x24 0 0 1366 720
shot="$build/korvaneclient-wine-1366x768-120-dpi.png"
open_window 120 "$shot"
read -r x_left x_top x_width x_height < <(xwininfo -id "$window" \
  | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} /^ *Width:/ {w = $2} /^ *Height:/ {h = $2}
         END {print x, y, w, h}')
info=$("$wine" "$build/tools/window-info.exe" KorvaneClient | tr -d '\r')
close_window
echo "wine 1366x768 at 120 dpi: X window ${x_width}x${x_height} at $x_left,$x_top; Windows has:"
echo "$info" | sed 's/^/  /'
echo "  ($shot)"
field() { echo "$info" | awk -v n="$1" -v i="$2" '$1 == n {print $(i + 1)}'; }
read -r w_left w_top w_right w_bottom < <(echo "$info" | awk '$1 == "window" {print $2, $3, $4, $5}')
read -r a_left a_top a_right a_bottom < <(echo "$info" | awk '$1 == "work-area" {print $2, $3, $4, $5}')
client_width=$(( $(field client 3) - $(field client 1) ))
frame_width=$(( w_right - w_left - client_width ))
fail() { echo "wine 1366x768 at 120 dpi: $*" >&2; status=1; }
[ "$a_left $a_top $a_right $a_bottom" = "0 0 1366 720" ] || fail "the work area is not the screen less the panel"
[ "$w_left" -ge "$a_left" ] && [ "$w_top" -ge "$a_top" ] && [ "$w_right" -le "$a_right" ] \
  && [ "$w_bottom" -le "$a_bottom" ] || fail "the window with its frame is not inside the work area"
[ "$client_width" = 1225 ] || fail "the window is $client_width wide, not 1225 (its width fits)"
[ $(( w_bottom - w_top )) = $(( a_bottom - a_top )) ] || fail "the window is not as high as the work area"
[ "$(field minimum 1)" = $(( 1075 + frame_width )) ] || fail "the minimum width is not 1075 and the frame"
[ "$(field minimum 2)" -le $(( a_bottom - a_top )) ] || fail "the minimum height exceeds the work area"
[ "$x_left" -ge 0 ] && [ "$x_top" -ge 0 ] && [ $(( x_left + x_width )) -le 1366 ] \
  && [ $(( x_top + x_height )) -le 768 ] || fail "the X window is not on the screen"
exit $status
