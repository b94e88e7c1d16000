#!/usr/bin/env bash
# The ways a session ends besides the quit button, tried on the real program in a real X
# server: the display goes away (its X server is stopped, as when the desktop session
# ends) on the loading screen, the main menu and the game screen; SIGTERM and SIGINT on
# the main menu, mission control, the game screen, the base screen and with a page of
# mission control open.
# Usage: faults_test.sh BUILD_DIR display-loss|signals
set -euo pipefail
build=$(cd "$1" && pwd)
mode=$2
artefacts="$build/desktop-faults-$mode"
rm -rf "$artefacts"
mkdir -p "$artefacts"
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work"
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -CONT "$game_pid" 2>/dev/null && kill -9 "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

log="$work/game/Korvandel2.log"
cfg="$work/kv2.cfg"
fail() { echo "FAIL: $*"; [ -f "$log" ] && cp "$log" "$artefacts/"; exit 1; }
log_has() { [ -f "$log" ] && grep -qx "$1" "$log"; }
wait_for() { # condition, seconds
  local i
  for i in $(seq $(($2 * 100))); do eval "$1" && return 0; sleep 0.01; done
  return 1
}

"$build/tools/kv2sample" "$work/game" "$cfg" >/dev/null
# Without videos the start is quick; the desktop test plays them.
rm -rf "$work/game/Videos"
unset SDL_VIDEODRIVER CI
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null

start_x() {
  # The server takes a display that no other server on the machine holds and names it
  # when it is ready: a number picked here may be another server's, which the game would
  # then use, and stopping ours would not take its display away.
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >>"$artefacts/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for '[ -s "$work/display" ]' 10 || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
  wait_for 'xdpyinfo >/dev/null 2>&1' 10 || fail "Xvfb did not start"
}

stop_x() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# Starts the game; with "loading" it is held on the loading screen (stopped) on return.
start_game() { # name [loading]
  rm -f "$log"
  # The configuration saved at the end is told apart from the one written here.
  sed -i '/^dword ScrollSpeed/d' "$cfg"
  "$build/korvandel2" --config "$cfg" >"$artefacts/$1.out" 2>&1 &
  game_pid=$!
  if [ "${2:-}" = "loading" ]; then
    wait_for 'log_has Loading' 20 || fail "$1: no loading screen"
    kill -STOP "$game_pid"
    log_has "Init CLC" && fail "$1: the start-up was over before the loading screen was caught"
    return 0
  fi
  wait_for 'log_has "Init CLC"' 30 || fail "$1: start-up did not finish"
  wait_for 'xdotool search --name "^Korvandel 2$" >/dev/null 2>&1' 10 || fail "$1: no window"
  window=$(xdotool search --name "^Korvandel 2$" | head -n1)
  sleep 0.5
}

key() { xdotool key --window "$window" "$@"; sleep 0.3; }
console() {
  key grave
  xdotool type --window "$window" --delay 20 "$*"
  key Return
  key grave
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }
to_mission_control() {
  console Blaulichtzug
  console mission sample
  sleep 1
  key space # ends mission control's countdown
  sleep 0.5
}
to_game() {
  to_mission_control
  key F5
  sleep 0.5
}

# Waits up to the seconds for the game to end; sets code to its exit status.
ends_within() { # name seconds
  local i
  for i in $(seq $(($2 * 100))); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.01; done
  if kill -0 "$game_pid" 2>/dev/null; then
    kill -9 "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
    fail "$1: the game did not end within $2 s"
  fi
  code=0
  wait "$game_pid" || code=$?
  game_pid=""
}

config_saved() { grep -q "^dword ScrollSpeed" "$cfg" || fail "$1: the configuration was not saved"; }

display_loss() { # name where
  start_x
  if [ "$2" = loading ]; then
    start_game "$1" loading
    stop_x
    kill -CONT "$game_pid"
  else
    start_game "$1"
    [ "$2" = game ] && to_game
    stop_x
  fi
  ends_within "$1" 2
  [ "$code" -ne 0 ] || fail "$1: exit status 0 after the display was lost"
  log_has "Lost the connection to the display; the game ends." || fail "$1: no log line"
  config_saved "$1"
  echo "$1: ended with $code within 2 s"
}

quit_signal() { # name signal where
  start_game "$1"
  case "$3" in
    menu) ;;
    control) to_mission_control ;;
    game) to_game ;;
    base) to_mission_control; key F1; sleep 0.5 ;;
    page) to_mission_control; click 530 617 ;; # the database page
  esac
  kill -0 "$game_pid" 2>/dev/null || fail "$1: the game ended before the signal"
  kill "-$2" "$game_pid"
  ends_within "$1" 2
  [ "$code" -eq 0 ] || fail "$1: exit status $code after $2"
  config_saved "$1"
  grep -q "^Warning:" "$log" && fail "$1: a warning: $(grep '^Warning:' "$log" | head -n1)"
  echo "$1: $2 ended the game with 0 within 2 s"
}

case "$mode" in
  display-loss)
    display_loss "loading screen" loading
    display_loss "main menu" menu
    display_loss "game screen" game
    ;;
  signals)
    start_x
    quit_signal "main menu, SIGTERM" TERM menu
    quit_signal "main menu, SIGINT" INT menu
    quit_signal "mission control, SIGTERM" TERM control
    quit_signal "game screen, SIGINT" INT game
    quit_signal "game screen, SIGTERM" TERM game
    quit_signal "base screen, SIGTERM" TERM base
    quit_signal "mission control's database page, SIGINT" INT page
    stop_x
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "faults test ($mode) passed"
