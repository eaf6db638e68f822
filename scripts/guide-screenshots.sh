#!/usr/bin/env bash
# Takes the user guide's screenshots (docs/guide-*.png) from the real program
# on Xvfb under openbox, driven by real input events as a person would: one
# session from the first OK to Quit, each picture cropped to the windows it
# is about.
#
#   bash scripts/guide-screenshots.sh [-e PROGRAM] [-o FOLDER]
#
# PROGRAM defaults to build/predprey, FOLDER to docs/. Needs what the desktop
# suite needs (scripts/install-deps.sh).
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
PROGRAM=$ROOT/build/predprey
DEST=$ROOT/docs
while getopts "e:o:" opt; do
  case $opt in
    e) PROGRAM=$(realpath "$OPTARG") ;;
    o) DEST=$(realpath "$OPTARG") ;;
    *) exit 64 ;;
  esac
done
[ -x "$PROGRAM" ] || { echo "guide-screenshots: no program at $PROGRAM (build it first)"; exit 2; }

WORK=$(mktemp -d /tmp/guide-screenshots.XXXXXX)
CASE_DIR=$WORK/session
mkdir -p "$CASE_DIR/.config" "$CASE_DIR/.run"
chmod 700 "$CASE_DIR/.run"
fail() {
  echo "guide-screenshots: $* (the screen: $WORK.png)"
  import -window root "$WORK.png" 2> /dev/null
  exit 1
}
source "$ROOT/scripts/desktop-lib.sh"
trap end_own_jobs EXIT

# The screen once it has stopped changing (every window painted).
settle() {
  local before now end=$((SECONDS + 5))
  before=$(import -window root rgb:- 2> /dev/null | md5sum)
  while :; do
    sleep 0.2
    now=$(import -window root rgb:- 2> /dev/null | md5sum)
    [ "$now" = "$before" ] && return 0
    [ $SECONDS -ge $end ] && return 0
    before=$now
  done
}

# shot NAME WINDOW...: the screen cropped to the frames of the windows.
shot() {
  local name=$1 x0=100000 y0=100000 x1=0 y1=0 x y w h id
  shift
  settle
  for id in "$@"; do
    read -r x y w h <<< "$(frame_of "$id")"
    ((x < 0)) && w=$((w + x)) && x=0
    ((x < x0)) && x0=$x
    ((y < y0)) && y0=$y
    ((x + w > x1)) && x1=$((x + w))
    ((y + h > y1)) && y1=$((y + h))
  done
  # 256 colours without dithering: half the bytes, the same look.
  import -window root -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -strip \
    +dither -colors 256 -define png:compression-level=9 "PNG8:$DEST/$name.png"
  echo "  $name.png $((x1 - x0))x$((y1 - y0))"
}

# Waits for the next wait of the status window's OK to be answered by a
# click: ok_click (the count of OKs in the transcript grows).
ok_click() {
  local before
  before=$(grep -c '^status-ok' "$CASE_DIR/transcript.txt")
  click_in "$(status_window)" $OK_AT
  wait_until 10 eval '[ "$(grep -c "^status-ok" "$CASE_DIR/transcript.txt")" -gt '"$before"' ]' ||
    fail "OK did not answer"
}

# Types into the box that has the focus: type_in TEXT (the text shown is
# selected, so typing replaces it).
type_in() { xdotool type --delay 20 "$1"; }

start_display || exit 2
start_wm openbox || exit 2
echo "guide-screenshots: openbox on $DISPLAY, into $DEST"

# The status window at the start; OK brings the main menu.
start_program
wait_until 30 has_window predprey || fail "no status window"
settle
status=$(status_window)
click_in "$status" $OK_AT
wait_until 10 menu_open || fail "no main menu"
shot guide-main-menu "$status" "$(popup_menu)"

# A title for the experiment.
xdotool key o
wait_until 10 has_window "Title of Experiment" || fail "no title box"
focus_key "$(window_named "Title of Experiment")" ctrl+a
type_in "Rabbits and foxes"
xdotool key Return
wait_until 10 menu_open || fail "no main menu after the title"

# Initialize and run: the first starting value, a number with a comma
# refused, then the values as proposed.
xdotool key i
wait_until 10 has_window "Confirm or modify:" || fail "no starting value asked"
box=$(window_named "Confirm or modify:")
shot guide-prompt "$box"
focus_key "$box" ctrl+a
type_in "1000,5"
xdotool key Return
wait_until 10 has_window "Error" || fail "no error box for 1000,5"
shot guide-error "$(window_named "Error")"
xdotool key Return
wait_until 10 has_window "Confirm or change data" || fail "no second prompt"
focus_key "$(window_named "Confirm or change data")" ctrl+a
type_in "1000"
xdotool key Return
for n in 4 5; do  # FOXES INITIAL, RABBITS MAXIMUM
  wait_until 10 has_window "Confirm or modify:" || fail "starting value $n not asked"
  focus_key "$(window_named "Confirm or modify:")" Return
  wait_until 10 eval '[ "$(grep -c "^input-box" "$CASE_DIR/transcript.txt")" -ge '$n' ]' ||
    fail "starting value $n not taken"
done

# The run menu's Trace: the run goes with the trace on, which is shown at
# its end.
wait_until 10 menu_open || fail "no run menu"
xdotool key t
wait_until 60 has_window "predprey Trace Output" || fail "the trace console did not show"
console=$(window_named "predprey Trace Output")
shot guide-console "$status" "$console"

# The console closed, OK: the statistics menu beside the finished graphs.
close_box "$console"
wait_until 10 lacks_window "predprey Trace Output" || fail "the console stayed"
ok_click
wait_until 10 menu_open || fail "no statistics menu"
graphs=$(windows_named "Rabbits and foxes")
# shellcheck disable=SC2086
shot guide-graphs "$status" $graphs "$(popup_menu)"

# Menu, then a long run: additional time, and Interrupt while it runs.
xdotool key m
wait_until 10 menu_open || fail "no main menu"
xdotool key a
wait_until 10 has_window "Aditional time" || fail "no box for the additional time"
focus_key "$(window_named "Aditional time")" ctrl+a
type_in "10000000"
xdotool key Return
wait_until 10 lacks_window "Aditional time" || fail "the additional time was not taken"
for _ in $(seq 20); do  # the button is enabled a moment after the answer
  click_in "$status" $INTERRUPT_AT
  wait_until 1 has_window "Running options" && break
done
has_window "Running options" || fail "Interrupt did not show the running options"
options=$(window_named "Running options")
# shellcheck disable=SC2086
shot guide-interrupt "$status" $graphs "$options"

# Go To Menu: the run menu; its Quit closes the graphs and ends.
click_in "$options" 30 88
wait_until 10 menu_open || fail "no run menu after Go To Menu"
# shellcheck disable=SC2086
shot guide-run-menu "$status" $graphs "$(popup_menu)"
xdotool key q
for _ in 1 2 3; do ok_click; done
expect_exit 30 0 || exit 1

# A second session draws a file recorded by a headless run: the graphics
# dialog with FOXES against RABBITS.
mkdir -p "$WORK/recorded"
(cd "$WORK/recorded" && "$PROGRAM" --batch pictures --record rabbits.dat > /dev/null) ||
  fail "the headless run failed"
CASE_DIR=$WORK/dialog
mkdir -p "$CASE_DIR/.config" "$CASE_DIR/.run"
chmod 700 "$CASE_DIR/.run"
start_program
wait_until 30 has_window predprey || fail "no status window"
status=$(status_window)
click_in "$status" $OK_AT
wait_until 10 menu_open || fail "no main menu"
xdotool key g
wait_until 10 has_window "Open" || fail "no file dialog"
focus_key "$(window_named "Open")" ctrl+a
type_in "$WORK/recorded/rabbits.dat"
xdotool key Return
wait_until 10 lacks_window "Open" || fail "the file dialog stayed"
dialog=$(window_named "Graphics dialog")
# FOXES (third name) as the dependent variable, RABBITS (the second entry
# of the drop-down box) as the independent one; a caption of its own and a
# line 2 pixels wide.
click_in "$dialog" 60 64
click_in "$dialog" 164 60    # Add Selection
click_in "$dialog" 256 300   # the drop-down box
xdotool key Down Return
click_in "$dialog" 256 412   # Accept
click_in "$dialog" 360 372   # Graphic Caption
xdotool key ctrl+a
type_in "Foxes against rabbits"
click_in "$dialog" 490 34    # Line of row 1
type_in "2"
xdotool key Return
shot guide-dialog "$dialog"
click_in "$dialog" 436 412   # Apply
wait_until 10 has_window "Foxes against rabbits" || fail "Apply did not open the graph"
click_in "$dialog" 436 492   # Finish
wait_until 60 lacks_window "Graphics dialog" || fail "the dialog stayed after Finish"
shot guide-datafile-graph "$status" "$(window_named "Foxes against rabbits")"

# Closing Graphics, Continue, and Quit.
ok_click
ok_click
wait_until 10 menu_open || fail "no main menu after the dialog"
xdotool key q
expect_exit 30 0 || exit 1
echo "guide-screenshots: done"
