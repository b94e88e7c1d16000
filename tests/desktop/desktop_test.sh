#!/usr/bin/env bash
# Plays the real program in a real X server the way a person would: skips the
# start-up videos, looks at the loading screen, then quits through the console
# (first run), by closing the window (second run) and through the console on a German
# keyboard layout, where the key left of "1" is a dead key (third run); clicks a tab of
# the options panel and mission control's page buttons and looks at the pages (fourth run).
# Usage: desktop_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
artefacts="$build/desktop-test"
rm -rf "$artefacts"
mkdir -p "$artefacts"
work=$(mktemp -d)
# The single-instance lock of these runs stays apart from any other copy on the machine.
export XDG_RUNTIME_DIR="$work"
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -CONT "$game_pid" 2>/dev/null && kill -9 "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; [ -f "$work/game/Korvandel2.log" ] && cp "$work/game/Korvandel2.log" "$artefacts/"; exit 1; }

"$build/tools/kv2sample" "$work/game" "$work/kv2.cfg"

# No reset when the last client goes, or the keyboard layout set between the runs is lost.
# The server takes a display that no other server on the machine holds and names it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$artefacts/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"

unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
unset CI

log="$work/game/Korvandel2.log"
log_has() { [ -f "$log" ] && grep -qx "$1" "$log"; }
wait_for() { # condition, seconds
  local i
  for i in $(seq $(( $2 * 100 ))); do eval "$1" && return 0; sleep 0.01; done
  return 1
}

start_game() {
  rm -f "$log"
  "$build/korvandel2" --config "$work/kv2.cfg" >"$artefacts/run$1.out" 2>&1 &
  game_pid=$!
  wait_for 'xdotool search --name "^Korvandel 2$" >/dev/null 2>&1' 20 || fail "no window"
  window=$(xdotool search --name "^Korvandel 2$" | head -n1)
}

finish_game() { # run number
  local code=0
  for _ in $(seq 200); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$game_pid" 2>/dev/null && fail "run $1 did not end"
  wait "$game_pid" || code=$?
  game_pid=""
  [ "$code" -eq 0 ] || fail "run $1 ended with exit code $code"
  grep -q "^Warning:" "$log" && fail "run $1 logged a warning: $(grep '^Warning:' "$log" | head -n1)"
  grep -q "dword ScreenWidth" "$work/kv2.cfg" || fail "run $1 saved no configuration"
  echo "run $1 ended cleanly"
}

# Bright pixels of a rectangle (the line is white on the dark background).
bright_pixels() { # shot x y w h
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 75% -format "%[fx:round(mean*w*h)]" info:
}
# Dark pixels of a rectangle (black text on a light page).
dark_pixels() { # shot x y w h
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -negate -threshold 70% -format "%[fx:round(mean*w*h)]" info:
}
# Mean brightness of a rectangle, in per cent.
brightness() { # shot x y w h
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format "%[fx:round(mean*100)]" info:
}

# --- Run 1: skip the videos, look at the loading screen, quit through the console.
start_game 1
# Escape skips each start-up video. The step after "Loading" is logged once the loading
# screen has drawn its text and bar; the log is watched closely between the key presses,
# so the hold below comes while the loading screen is still up.
loading_seen() {
  local i
  for i in $(seq 20); do log_has "Init ECG" && return 0; sleep 0.01; done
  return 1
}
until loading_seen; do
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended during start-up"
  xdotool key --window "$window" Escape 2>/dev/null || true
done
# The loading screen stays on the screen until the first frame of the main loop:
# hold the program there and take the picture.
kill -STOP "$game_pid"
import -window "$window" "$artefacts/loading.png"
kill -CONT "$game_pid"
# The text line sits at y 365, centred; the bar's ground darkens (85, 485)-(934, 544)
# against the same background just above it.
text_pixels=$(bright_pixels "$artefacts/loading.png" 212 365 600 30)
above_text=$(bright_pixels "$artefacts/loading.png" 212 320 600 30)
bar=$(brightness "$artefacts/loading.png" 93 493 833 43)
above_bar=$(brightness "$artefacts/loading.png" 93 430 833 43)
echo "loading screen: $text_pixels bright pixels in the text line ($above_text above it), bar brightness $bar% ($above_bar% above it)"
[ "$text_pixels" -gt 100 ] && [ "$above_text" -eq 0 ] || fail "no text line on the loading screen"
[ "$bar" -ne "$above_bar" ] || fail "no progress bar on the loading screen"

wait_for 'log_has "Init CLC"' 30 || fail "start-up did not finish"
sleep 0.5
xdotool key --window "$window" grave
sleep 0.2
xdotool type --window "$window" --delay 30 quit
xdotool key --window "$window" Return
finish_game 1

# --- Run 2: close the window.
start_game 2
until loading_seen; do
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended during start-up"
  xdotool key --window "$window" Escape 2>/dev/null || true
done
wait_for 'log_has "Init CLC"' 30 || fail "start-up did not finish"
sleep 0.5
# One close request: a lost one is a fault, not something to click again.
/usr/bin/python3 "$here/close_window.py" "$window" || fail "the close request could not be sent"
finish_game 2

# --- Run 3: a German layout; the console key is the physical key left of "1" (a dead key
# there), and nothing typed after it is lost.
# 0xfe52 is the dead circumflex.
setxkbmap de || fail "setxkbmap de failed"
/usr/bin/python3 "$here/layout_is.py" 0xfe52 || fail "the German layout is not in use"
start_game 3
until loading_seen; do
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended during start-up"
  xdotool key --window "$window" Escape 2>/dev/null || true
done
wait_for 'log_has "Init CLC"' 30 || fail "start-up did not finish"
sleep 0.5
xdotool windowfocus --sync "$window"
# Key codes: 49 left of "1", then q u i t and Return, typed at once.
/usr/bin/python3 "$here/press_keys.py" 49 24 30 31 28 36 || fail "the keys could not be pressed"
finish_game 3
setxkbmap us

# --- Run 4: the options panel's second tab shows its page; mission control's briefing
# button shows the briefing again after another page.
start_game 4
until loading_seen; do
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended during start-up"
  xdotool key --window "$window" Escape 2>/dev/null || true
done
wait_for 'log_has "Init CLC"' 30 || fail "start-up did not finish"
sleep 0.5
shot() { import -window "$window" "$artefacts/$1.png"; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }
key() { xdotool key --window "$window" "$@"; sleep 0.3; }
console() {
  key grave
  xdotool type --window "$window" --delay 20 "$*"
  key Return
  key grave
}
# Under load a page is drawn a while after its click: a shot is taken again until it shows
# what the click brings, and the checks below read the last one.
shot_until() { # shot condition seconds
  local i
  for i in $(seq $(( $3 * 5 ))); do
    shot "$1"
    eval "$2" && return 0
    sleep 0.2
  done
  return 1
}
row1() { bright_pixels "$artefacts/$1.png" 290 505 230 25; }
box() { brightness "$artefacts/$1.png" 622 216 22 22; }
click 512 420 # "Einstellungen"
shot_until options1 '[ "$(row1 options1)" -gt 20 ]' 15 || true
click 432 160 # the second tab
shot_until options2 '[ "$(row1 options2)" -eq 0 ] && [ "$(box options2)" -gt "$(box options1)" ]' 15 || true
# Page 1 has the see-through boxes in the row at y 510, page 2 the 1024 x 768 box at (625, 219).
row1_before=$(row1 options1)
row1_after=$(row1 options2)
box_before=$(box options1)
box_after=$(box options2)
echo "options panel: $row1_before bright pixels in page 1's box row, $row1_after after the tab; 1024 x 768 box brightness $box_before% before, $box_after% after"
[ "$row1_before" -gt 20 ] && [ "$row1_after" -eq 0 ] || fail "the tab did not take page 1 away"
[ "$box_after" -gt "$box_before" ] || fail "the tab did not show page 2"

console Blaulichtzug
console mission sample
sleep 1
key space # ends mission control's countdown; the briefing opens by itself
sleep 1.5
click 530 617 # the database
shot_until control-database '[ "$(brightness "$artefacts/control-database.png" 305 160 400 280)" -lt 40 ]' 15 || true
click 700 583 # the briefing
shot_until control-briefing '[ "$(brightness "$artefacts/control-briefing.png" 305 160 400 280)" -gt 60 ] && [ "$(dark_pixels "$artefacts/control-briefing.png" 305 180 400 100)" -gt 500 ]' 15 || true
# The briefing: black text on a light page in the live-view window, none below its lines.
text=$(dark_pixels "$artefacts/control-briefing.png" 305 180 400 100)
below=$(dark_pixels "$artefacts/control-briefing.png" 305 330 400 100)
page=$(brightness "$artefacts/control-briefing.png" 305 160 400 280)
database_page=$(brightness "$artefacts/control-database.png" 305 160 400 280)
echo "mission control: briefing page brightness $page% (database page $database_page%), $text dark text pixels, $below below"
[ "$page" -gt 60 ] && [ "$database_page" -lt 40 ] || fail "the briefing button did not change the page"
[ "$text" -gt 500 ] && [ "$below" -eq 0 ] || fail "no briefing text"
key grave
xdotool type --window "$window" --delay 30 quit
xdotool key --window "$window" Return
finish_game 4
echo "desktop test passed"
