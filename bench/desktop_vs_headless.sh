#!/usr/bin/env bash
# The program on the real windows (Xvfb with openbox) beside the same work
# headless, interleaved round by round (bench/interleave.py), CPU time of the
# program from wait4 first (the X server's and window manager's own time is
# not the program's), then wall time:
#
#   session    one scripted session both ways: the basic experiment to 650
#              with both graphs drawn, its report, DAYS of additional time
#              (20,000 by default: 160,000 more events, past the graphs'
#              time ranges), its report, Quit
#   per-event  the cost of an event on the desktop over headless: the same
#              session with 1,000,000 days less one with 0 days, each way
#   start      a desktop start and Quit beside a bare Qt Widgets program
#              that shows one window (peers/bare_qt_window.cpp)
#
#   bash bench/desktop_vs_headless.sh [session|per-event|start]...   (all three by default)
#   Env: BUILD_DIR (build), XVFB_DISPLAY (the first free one of
#   DESKTOP_TEST_DISPLAYS, 60-69 by default, as "A-B" or one number),
#   DAYS (20000), ROUNDS (7; 5 for per-event)
set -euo pipefail
source "$(dirname "$0")/common.sh"
free_display() {  # several people may measure on one machine
  local range=${DESKTOP_TEST_DISPLAYS:-60-69} n
  for ((n = ${range%-*}; n <= ${range#*-}; n++)); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo ":$n"; return 0; }
  done
  echo "no free display in $range" >&2
  return 1
}
display=${XVFB_DISPLAY:-$(free_display)}
days=${DAYS:-20000}
rounds=${ROUNDS:-7}
[ $# -eq 0 ] && set -- session per-event start
bench_build predprey bare_qt_window
exe="$BUILD/predprey"
bare="$BUILD/bench/bare_qt_window"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo -display "$display" > /dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display HOME=$work openbox > /dev/null 2>&1 &
pids+=($!)
sleep 0.5

session() {  # DAYS FILE
  printf 'continue auto\nmenu 1\nok\nok\nok\nmenu 1\nmenu 2\nmenu 5\ninput %s\nmenu 2\nmenu 6\n' \
    "$1" > "$2"
}
session "$days" "$work/session.txt"
session 1000000 "$work/long.txt"
session 0 "$work/short.txt"
printf 'continue auto\nmenu 6\n' > "$work/quit.txt"

cd "$work"
export DISPLAY=$display QT_QPA_PLATFORM=xcb HOME=$work XDG_CONFIG_HOME=$work XDG_RUNTIME_DIR=$work
run() { "$PY" "$BENCH_DIR/interleave.py" --warmup 1 "$@"; }
for what in "$@"; do
  case $what in
    session)
      echo "== $days days of additional time: desktop / headless"
      run --rounds "$rounds" \
        "headless=$exe --headless --script session.txt" \
        "desktop=$exe --script session.txt" ;;
    per-event)
      echo "== per event: (1,000,000 days less 0 days) on the desktop / the same headless"
      run --rounds "${ROUNDS:-5}" \
        --ratio 'per_event=(desktop_long - desktop_short) : (headless_long - headless_short)' \
        "headless_short=$exe --headless --script short.txt" \
        "headless_long=$exe --headless --script long.txt" \
        "desktop_short=$exe --script short.txt" \
        "desktop_long=$exe --script long.txt" ;;
    start)
      echo "== start and Quit on the desktop / a bare Qt program showing one window"
      run --rounds "$rounds" \
        "bare_qt=$bare" \
        "predprey=$exe --script quit.txt" ;;
    *) echo "unknown: $what" >&2; exit 64 ;;
  esac
done
