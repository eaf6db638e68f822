#!/usr/bin/env bash
# The desktop program in a person's conditions: Xvfb with a real window
# manager (openbox; fluxbox for the placement cases; xfwm4, metacity and i3
# for the core session), real X input events
# (xdotool), and checks through xwininfo, xprop and the files the program
# writes. Each case drives the real program: a script takes it to the point
# of interest, then the "person" (this script) clicks and types.
#
#   bash scripts/desktop-test.sh [-e PROGRAM] [-w WM[,WM...]] [CASE...]
#
# Window managers: openbox, fluxbox, xfwm4, metacity, mutter (X11), kwin_x11, i3.
# PROGRAM defaults to build/predprey; WM to every window manager a case names.
# A failing case leaves a screenshot and the program's files in
# build/desktop-test/.
#
# Adding a case: write a function case_NAME that returns non-zero on failure
# (the helpers of scripts/desktop-lib.sh start the program, find windows and
# wait with time limits), and add "NAME:WMS" to CASES. A case runs in a fresh
# folder with its own HOME, under a freshly started window manager on the
# shared display.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
# The cases are about the X desktop: a platform chosen for the offscreen
# tests must not leak in.
unset QT_QPA_PLATFORM

CASES=(
  "status_buttons_with_graphs:openbox,fluxbox"
  "grid_enter:openbox,fluxbox"
  "second_instance:openbox"
  "desktop_entry:openbox"
  "locale_session:openbox"
  "interrupt_with_graphs:openbox,fluxbox"
  "dialog_row_of_six:openbox,fluxbox"
  "dialog_alt_f4:openbox"
  "menu_double_click:openbox"
  "close_boxes:openbox"
  "close_boxes_dialogs:openbox"
  "unauthorized_display:none"
  "display_lost:none"
  "silent_window_manager:none"
  "scale_2:openbox"
  "person_session_replays:openbox"
  "core_session:openbox,fluxbox,xfwm4,metacity,i3"
  "graphs_on_screen:openbox"
  "random_person:none"
  "keyboard_session:openbox"
  "screen_reader:openbox"
)
# Cases a person runs besides, as NAME:WMS words, e.g.
# DESKTOP_TEST_MORE="core_session:mutter graphs_on_screen:mutter": mutter
# takes long to start, so CI leaves it out.
for c in ${DESKTOP_TEST_MORE:-}; do CASES+=("$c"); done

PROGRAM=$ROOT/build/predprey
ONLY_WMS=""
while getopts "e:w:" opt; do
  case $opt in
    e) PROGRAM=$(realpath "$OPTARG") ;;
    w) ONLY_WMS=$OPTARG ;;
    *) exit 64 ;;
  esac
done
shift $((OPTIND - 1))
SELECTED=("$@")

for tool in Xvfb xdotool xwininfo xprop wmctrl xauth identify import openbox fluxbox; do
  command -v "$tool" > /dev/null || { echo "desktop-test: $tool is missing (scripts/install-deps.sh)"; exit 2; }
done
[ -x "$PROGRAM" ] || { echo "desktop-test: no program at $PROGRAM (build it first)"; exit 2; }

OUT=$ROOT/build/desktop-test
rm -rf "$OUT"
mkdir -p "$OUT"
WORK=$(mktemp -d /tmp/desktop-test.XXXXXX)

# Xvfb, the window managers, the program and its windows.
source "$ROOT/scripts/desktop-lib.sh"
trap end_own_jobs EXIT

FAILURES=()
SKIPS=()
fail() { echo "    $*"; CASE_FAILED=1; }
skip() { echo "    skipped: $*"; CASE_SKIPPED=1; }

# A file of recorded variables for the graphics dialog.
write_data() {
  {
    printf 'TIME\nRABBITS\nFOXES\n#\n'
    for i in $(seq 0 100); do echo "$i $((1000 + 10 * i)) $((500 + 5 * i))"; done
  } > "$CASE_DIR/data.txt"
}

# --- cases ------------------------------------------------------------------------

# Both graphs open, waiting for "Closing Graphics": the frames of the graphs
# start at top 50 and the status window's OK takes real clicks: one for
# "Closing Graphics" and one "Continue" per graph, and the program ends.
case_status_buttons_with_graphs() {
  printf 'ok\nmenu 1\nok\nok\nok\nmenu 1\nmenu 3\nmenu 6\n' > "$CASE_DIR/script.txt"
  start_program --script script.txt
  wait_until 60 count_is "Basic Experiment" 2 || { fail "the two graph windows did not open"; return; }
  wait_until 60 transcript_has $'main menu.*menu 6' || { fail "the script did not reach Quit"; return; }
  local status g f
  status=$(status_window)
  f=$(frame_of "$status")
  [ "${f% * *}" = "0 0" ] || fail "status window frame at ${f% * *}, expected 0 0"
  for g in $(windows_named "Basic Experiment"); do
    f=$(frame_of "$g")
    read -r x y _ <<< "$f"
    [ "$y" = 50 ] || fail "graph window frame top $y, expected 50 ($f)"
  done
  local clicks=0
  while program_running && [ $clicks -lt 6 ]; do
    local before
    before=$(grep -c '^status-ok' "$CASE_DIR/transcript.txt")
    click_in "$status" $OK_AT
    clicks=$((clicks + 1))
    wait_until 10 eval '[ "$(grep -c "^status-ok" "$CASE_DIR/transcript.txt")" -gt "$before" ] || program_gone' ||
      { fail "OK click $clicks did not reach the button"; return; }
  done
  expect_exit 20 0
  [ "$(grep -c $'^status-ok\tpredprey\t.*person' "$CASE_DIR/transcript.txt")" = 3 ] ||
    fail "expected three OKs by the person: Closing Graphics and two Continue"
}

# A long run continued with additional time, both graphs open: Interrupt
# takes a real click, the running options' close box only hides the window,
# Interrupt shows it again, and a click on Go To Menu reaches the run menu.
# Clicks Interrupt in the status window until the running options open.
# The button is enabled as a run starts, a moment after the answer that
# starts it: a click that came too early is repeated.
interrupt_until_options() {
  local tries=0
  until has_window "Running options"; do
    [ $tries -ge 20 ] && { fail "Interrupt never opened the running options"; return 1; }
    program_running || { fail "the program ended"; return 1; }
    click_in "$1" $INTERRUPT_AT
    tries=$((tries + 1))
    wait_until 1 has_window "Running options"
  done
}

case_interrupt_with_graphs() {
  printf 'ok\nmenu 1\nok\nok\nok\nmenu 1\nmenu 3\nmenu 5\ninput 1e9\n' > "$CASE_DIR/script.txt"
  start_program --script script.txt
  wait_until 60 transcript_has $'input-box\tAditional time' || { fail "the run did not go on"; return; }
  local status
  status=$(status_window)
  interrupt_until_options "$status" || return
  local options f
  options=$(window_named "Running options")
  [ "$(count_named "Basic Experiment")" = 2 ] || fail "the graphs were not both open at the Interrupt"
  for g in $(windows_named "Basic Experiment"); do
    read -r _ y _ <<< "$(frame_of "$g")"
    [ "$y" = 50 ] || fail "graph window frame top $y, expected 50"
  done
  f=$(frame_of "$options")
  [ "$f" = "3 150 153 141" ] || fail "running options frame $f, expected 3 150 153 141"
  close_box "$options"
  wait_until 10 lacks_window "Running options" || fail "the running options did not close"
  menu_closed || fail "the run menu came without a choice"
  click_in "$status" $INTERRUPT_AT
  wait_until 10 has_window "Running options" || { fail "Interrupt did not show the running options again"; return; }
  options=$(window_named "Running options")
  click_in "$options" 30 88  # Go To Menu
  wait_until 10 menu_open || { fail "Go To Menu did not bring the run menu"; return; }
  xdotool key c  # Continue: the run goes on
  wait_until 10 menu_closed || { fail "the run menu did not take Continue"; return; }
  wait_until 10 transcript_has $'run menu.*menu 1\tperson' || fail "the run menu did not take Continue"
  close_box "$status"
  expect_exit 20 0
}

# The running options' buttons, client coordinates of their centres.
ACTIVATE_AT="72 24"
SUSPEND_AT="72 56"
GO_TO_MENU_AT="72 88"

# Interrupt during the long run, then a click on one running option (its
# button and the other two checked with the pointer first): option_by_click
# STATUS X Y NAME (X Y: the button's centre in the window)
option_by_click() {
  interrupt_until_options "$1" || return 1
  local options
  options=$(window_named "Running options")
  wait_until 5 has_focus "$options" || fail "the running options did not take the keyboard"
  owns_point "$options" $ACTIVATE_AT "Activate Trace"
  owns_point "$options" $SUSPEND_AT "Suspend Trace"
  owns_point "$options" $GO_TO_MENU_AT "Go To Menu"
  click_in "$options" "$2" "$3"
  wait_until 10 lacks_window "Running options" || { fail "$4 was not taken"; return 1; }
}

# The core session as a person plays it, with the real pointer and keyboard
# on the window manager's desktop: OK, the three prompts, a run with both
# graphs, the statistics menu, additional time, Interrupt with each running
# option (the trace shown in its console), Quit and "Closing Graphics". At every wait the control waited on is the window under the
# pointer at its centre and takes a real click; boxes and the running
# options take the keyboard as they open, the status window keeps it while
# a console is shown, and Return answers every OK of "Closing Graphics".
case_core_session() {
  PREDPREY_CONSOLE_CAPACITY=2000 start_program
  wait_until 30 has_window predprey || { fail "no status window"; return; }
  local status n box v graph
  status=$(status_window)
  owns_point "$status" $OK_AT "OK at start" || return
  # A click while the window is still being mapped may be lost; it is
  # repeated until one is taken.
  for v in 1 2 3; do
    click_in "$status" $OK_AT
    wait_until 5 transcript_has $'^status-ok' && break
  done
  wait_until 20 menu_open || { fail "no main menu after OK"; return; }
  xdotool key i
  for v in 1 2 3; do
    wait_until 20 has_window "Confirm or modify:" || { fail "starting value $v not asked"; return; }
    box=$(window_named "Confirm or modify:")
    wait_until 5 has_focus "$box" || { fail "starting value $v: the input box has no keyboard"; return; }
    n=$(transcript_lines)
    xdotool key Return
    grown 10 "$n" || { fail "starting value $v not taken"; return; }
  done
  wait_until 20 menu_open || { fail "no run menu"; return; }
  xdotool key c
  wait_until 60 count_is "Basic Experiment" 2 || { fail "the graphs did not open"; return; }
  wait_until 60 menu_open || { fail "no statistics menu"; return; }
  owns_point "$status" $OK_AT "OK in the statistics menu"
  xdotool key m
  wait_until 20 transcript_has $'^popup-menu\tstatistics menu.*menu 3\tperson' || { fail "the statistics menu did not take Menu"; return; }
  wait_until 20 menu_open || { fail "no main menu after the run"; return; }
  xdotool key a
  wait_until 20 has_window "Aditional time" || { fail "additional time not asked"; return; }
  box=$(window_named "Aditional time")
  wait_until 5 has_focus "$box" || { fail "the additional time's box has no keyboard"; return; }
  xdotool type 1e9
  xdotool key Return
  wait_until 20 transcript_has $'^input-box\tAditional time.*person' || { fail "additional time not taken"; return; }
  # The long run with both graphs open: the status window's controls are
  # its own.
  sleep 0.5
  owns_point "$status" $OK_AT "OK during the run"
  owns_point "$status" $INTERRUPT_AT "Interrupt during the run" || return
  option_by_click "$status" $ACTIVATE_AT "Activate Trace" || return
  wait_until 10 transcript_has $'^deed\t\t\t\tinterrupt [0-9]* T\tperson' || fail "Activate Trace was not written"
  # Suspend Trace: the trace is shown in its console, too long for it (the
  # console is made small), so that a warning and a file dialog come first;
  # both take the keyboard as they open. Then the program waits for OK.
  interrupt_until_options "$status" || return
  click_in "$(window_named "Running options")" $SUSPEND_AT
  wait_until 10 transcript_has $'^deed\t\t\t\tinterrupt [0-9]* U\tperson' || { fail "Suspend Trace was not taken"; return; }
  wait_until 30 has_window Warning || { fail "no warning for the long trace"; return; }
  box=$(window_named Warning)
  wait_until 5 has_focus "$box" || fail "the warning box has no keyboard"
  xdotool key Return
  wait_until 10 has_window "Save As" || { fail "no save dialog after the warning"; return; }
  box=$(window_named "Save As")
  wait_until 5 has_focus "$box" || fail "the save dialog has no keyboard"
  xdotool key Escape
  wait_until 10 transcript_has $'^save-dialog\tSave As\t\t\tcancel\tperson' || { fail "the save dialog did not take Escape"; return; }
  sleep 0.3
  owns_point "$status" $OK_AT "OK with the trace console shown" || return
  n=$(transcript_lines)
  click_in "$status" $OK_AT  # Continue
  grown 10 "$n" || { fail "OK after the trace was not taken"; return; }
  # Suspend Trace ends in the run menu: Continue, and the run goes on.
  wait_until 10 menu_open || { fail "no run menu after Suspend Trace"; return; }
  xdotool key c
  wait_until 10 transcript_has $'^popup-menu\trun menu.*menu 1\tperson' || { fail "the run menu did not take Continue"; return; }
  option_by_click "$status" $GO_TO_MENU_AT "Go To Menu" || return
  wait_until 10 menu_open || { fail "Go To Menu did not bring the run menu"; return; }
  # The future event list in the trace console, in front to be read; the
  # keyboard stays on the status window's OK, uncovered above it.
  xdotool key f
  wait_until 20 transcript_has $'^popup-menu\trun menu.*menu 5\tperson' || { fail "the run menu did not take the event list"; return; }
  wait_until 10 has_window "predprey Trace Output" || fail "the trace console did not show"
  wait_until 10 has_focus "$status" || fail "the status window did not keep the keyboard with the event list shown"
  owns_point "$status" $OK_AT "OK with the event list shown" || return
  n=$(transcript_lines)
  click_in "$status" $OK_AT  # Continue
  grown 10 "$n" || { fail "OK after the event list was not taken"; return; }
  wait_until 20 menu_open || { fail "no run menu after the event list"; return; }
  xdotool key q
  wait_until 20 transcript_has $'run menu.*menu 9\tperson' || { fail "the run menu did not take Quit"; return; }
  # "Closing Graphics", then "Continue" for each graph: Return each time.
  local tries=0
  while program_running && [ $tries -lt 6 ]; do
    wait_until 10 eval 'has_focus "$status" || program_gone' || { fail "the status window lost the keyboard while closing the graphs"; return; }
    program_running || break
    owns_point "$status" $OK_AT "OK while closing the graphs"
    n=$(transcript_lines)
    xdotool key Return
    tries=$((tries + 1))
    grown 10 "$n" || program_gone || { fail "Return $tries while closing the graphs was not taken"; return; }
  done
  expect_exit 20 0 || return
  [ "$(grep -c $'^status-ok\tpredprey\t.*person' "$CASE_DIR/transcript.txt")" -ge 4 ] ||
    fail "expected the OKs by the person: start, Continue, Closing Graphics and each graph"
}

# What the screen shows of each graph is what the graph's window holds:
# after a run, while the program waits at "Closing Graphics", a screenshot
# of each graph's drawing area against the window's own picture of it
# (under a compositing window manager, mutter, the window's off-screen copy
# that the compositor shows; without one, the screen itself). The margins,
# where the compositor's shadows of the status window and of the next graph
# fall, are left out. Sizes on the screen: the pictures saved are 392 x 356.
case_graphs_on_screen() {
  printf 'ok\nmenu 1\nok\nok\nok\nmenu 1\nmenu 3\nsave 1 one.bmp\nmenu 6\n' > "$CASE_DIR/script.txt"
  start_program --script script.txt
  wait_until 60 count_is "Basic Experiment" 2 || { fail "the graphs did not open"; return; }
  wait_until 60 transcript_has $'main menu.*menu 6' || { fail "the script did not reach Quit"; return; }
  wait_until 10 test -s "$CASE_DIR/one.bmp" || { fail "the picture was not saved"; return; }
  [ "$(identify -format '%w %h' "$CASE_DIR/one.bmp" 2> /dev/null)" = "392 356" ] || fail "one.bmp is not 392 x 356"
  sleep 1  # the compositor's next frame
  local g n=0 x y w h diff area
  import -window root "$CASE_DIR/screen.png" 2> /dev/null || { fail "no screenshot"; return; }
  for g in $(windows_named "Basic Experiment"); do
    n=$((n + 1))
    read -r x y w h <<< "$(client_of "$g")"
    import -window "$g" "$CASE_DIR/own-$n.png" 2> /dev/null || { fail "graph $n: no picture of the window"; continue; }
    # The drawing area is the client below the menu bar, less the margins.
    area="$((392 - 40))x$((356 - 50))"
    convert "$CASE_DIR/screen.png" -crop "$area+$((x + 10))+$((y + h - 356 + 40))" +repage "$CASE_DIR/shown-$n.png"
    convert "$CASE_DIR/own-$n.png" -crop "$area+10+$((h - 356 + 40))" +repage "$CASE_DIR/held-$n.png"
    diff=$(compare -metric AE "$CASE_DIR/held-$n.png" "$CASE_DIR/shown-$n.png" null: 2>&1)
    [ "$diff" = 0 ] || fail "graph $n: $diff pixels on the screen differ from the window's picture"
  done
  [ $n = 2 ] || fail "expected two graphs, found $n"
  close_box "$(status_window)"
  expect_exit 20 0
}

# Six graphs 200 pixels wide from the graphics dialog: one row, one top.
case_dialog_row_of_six() {
  write_data
  {
    printf 'ok\nmenu 4\nfile data.txt\ndialog width 200\n'
    for g in 1 2 3 4 5 6; do
      printf 'dialog select RABBITS FOXES\ndialog add\ndialog accept\ndialog apply\n'
      [ $g -lt 6 ] && printf 'dialog new\n'
    done
  } > "$CASE_DIR/script.txt"
  start_program --script script.txt
  wait_until 60 eval '[ "$(count_named "Graphic [1-6]")" -eq 6 ]' ||
    { fail "six graph windows did not open ($(count_named "Graphic [1-6]"))"; return; }
  # Each window opens where the widths of those before it end.
  local dialog f lefts="" expected="1 200 400 600 800 1000"
  dialog=$(window_named "Graphics dialog")
  f=$(frame_of "$dialog")
  [ "${f% * *}" = "230 110" ] || fail "graphics dialog frame at ${f% * *}, expected 230 110"
  for n in 1 2 3 4 5 6; do
    read -r x y _ <<< "$(frame_of "$(window_named "Graphic $n")")"
    [ "$y" = 50 ] || fail "graph $n frame top $y, expected 50"
    lefts="$lefts $x"
  done
  [ "${lefts# }" = "$expected" ] || fail "graph frames at lefts${lefts}, expected $expected"
  close_box "$(status_window)"
  expect_exit 20 0
}

# Alt+F4 on the graphics dialog ends it as Finish: the main menu returns.
case_dialog_alt_f4() {
  write_data
  printf 'ok\nmenu 4\nfile data.txt\n' > "$CASE_DIR/script.txt"
  start_program --script script.txt
  wait_until 30 has_window "Graphics dialog" || { fail "the graphics dialog did not open"; return; }
  wait_until 10 transcript_has $'open-dialog' || { fail "the file was not chosen"; return; }
  focus_key "$(window_named "Graphics dialog")" alt+F4
  wait_until 10 lacks_window "Graphics dialog" || { fail "Alt+F4 did not close the dialog"; return; }
  wait_until 10 menu_open || { fail "no main menu after the dialog closed"; return; }
  xdotool key q
  expect_exit 20 0
  transcript_has $'main menu.*menu 6\tperson' || fail "the main menu did not take Quit"
}

# A double-click on the statistics menu's "Continue" picks it once; the main
# menu that pops up under the pointer waits for a choice of its own.
case_menu_double_click() {
  printf 'ok\nmenu 1\nok\nok\nok\nmenu 1\n' > "$CASE_DIR/script.txt"
  start_program --script script.txt
  wait_until 60 menu_open || { fail "the statistics menu did not open"; return; }
  local menu x y w h
  menu=$(popup_menu)
  read -r x y w h <<< "$(client_of "$menu")"
  # The first item ("&Continue"), in the middle of the first third.
  xdotool mousemove $((x + w / 2)) $((y + h / 6)) click --repeat 2 --delay 60 1
  wait_until 10 transcript_has $'statistics menu.*menu 2\tperson' || { fail "Continue was not picked"; return; }
  sleep 1  # a second pick, if any, would have come by now
  transcript_has $'main menu.*person' && fail "the second click picked in the main menu"
  menu_open || fail "the main menu is not open"
  xdotool key q
  wait_until 10 transcript_has $'main menu.*menu 6\tperson' || fail "the main menu did not take Quit"
  close_box "$(status_window)"
  expect_exit 20 0
}

# The dialog's grid as a person types in it: a click on the Line cell of
# row 2, "5" and one Enter bring the error box "Line with must be 1..4" at
# once; Enter closes it.
case_grid_enter() {
  # TIME and 14 variables whose ranges need every digit the grid shows.
  {
    echo TIME
    for v in A B C D E F G H I J K L M N; do echo "$v"; done
    echo "#"
    echo "0 1007.41234567 -0.000123456789012 123456789012345 1e-100 5 6 7 8 9 10 11 12 13 14"
    echo "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"
    echo "2 2 3 4 5 6 7 8 9 10 11 12 13 14 15"
  } > "$CASE_DIR/data.txt"
  # The scripted cell edit after Accept can only be done once the grid takes
  # input: the person's click comes after it.
  printf 'ok\nmenu 4\nfile data.txt\ndialog select A B C D E F G H I J K L M N\ndialog add\ndialog accept\ndialog cell 1 2 1\n' \
    > "$CASE_DIR/script.txt"
  start_program --script script.txt
  wait_until 30 transcript_has 'dialog cell 1 2 1' || { fail "the script did not reach the grid"; return; }
  local dialog
  dialog=$(window_named "Graphics dialog")
  # The Line cell of row 2: the grid's left at 336 and top at 8, a one-pixel
  # frame, a 17-pixel header row, then rows of 16 pixels and a grid line;
  # columns of 66, 66 and 37 pixels with a line after each.
  click_in "$dialog" 490 51
  xdotool type --delay 50 5
  xdotool key Return
  wait_until 5 has_window "Error" || { fail "one Enter did not bring the error box"; return; }
  focus_key "$(window_named "Error")" Return
  wait_until 5 lacks_window "Error" || { fail "Enter did not close the error box"; return; }
  wait_until 5 transcript_has $'message-box\tError\tLine with must be 1..4\t\tok\tperson' ||
    fail "the error box was not \"Line with must be 1..4\" answered by the person"
  close_box "$(status_window)"
  expect_exit 20 0
}

# One program per folder: a second one started where a desktop one runs ends
# with status 75 and one line naming the first one's process, after an error
# box that says the same to a person who started it from a menu; the first
# one's output files are untouched; the first one goes on.
case_second_instance() {
  # A run with the trace on, waiting in the statistics menu afterwards.
  printf 'ok\nmenu 1\nok\nok\nok\nmenu 7\nok\n' > "$CASE_DIR/script.txt"
  start_program --script script.txt
  wait_until 60 menu_open || { fail "the statistics menu did not open"; return; }
  transcript_has $'status-ok\tpredprey\tContinue' || { fail "the trace was not shown"; return; }
  [ -s "$CASE_DIR/\$CON2" ] || { fail "no trace in \$CON2"; return; }
  local before after status windows
  before=$(cd "$CASE_DIR" && stat -c '%n %i %s %Y' '$CON1' '$CON2' && md5sum '$CON1' '$CON2')
  windows=$(xprop -root _NET_CLIENT_LIST)
  (cd "$CASE_DIR" && HOME=$CASE_DIR exec "$PROGRAM" > out2.txt 2> err2.txt) &
  local second=$! first=$PROGRAM_PID box
  # The window helpers look at the windows of PROGRAM_PID.
  PROGRAM_PID=$second
  wait_until 20 has_window "Error"
  box=$(window_named "Error")
  PROGRAM_PID=$first
  [ -n "$box" ] || { fail "the second program showed no error box"; kill "$second"; return; }
  # Closed from its frame: the first program's open menu holds the keyboard.
  close_box "$box"
  wait_until 10 eval '! kill -0 '"$second"' 2> /dev/null' || { fail "closing the box did not end the second program"; kill "$second"; return; }
  wait "$second"
  status=$?
  [ $status = 75 ] || fail "the second program's status $status, expected 75"
  [ "$(wc -l < "$CASE_DIR/err2.txt")" = 1 ] || fail "expected one line on stderr: $(cat "$CASE_DIR/err2.txt")"
  grep -q "^predprey: another predprey (process $PROGRAM_PID) is running in this folder" "$CASE_DIR/err2.txt" ||
    fail "the message does not name process $PROGRAM_PID: $(cat "$CASE_DIR/err2.txt")"
  after=$(cd "$CASE_DIR" && stat -c '%n %i %s %Y' '$CON1' '$CON2' && md5sum '$CON1' '$CON2')
  [ "$before" = "$after" ] || fail "the first program's files changed: $before / $after"
  [ "$(xprop -root _NET_CLIENT_LIST)" = "$windows" ] || fail "the second program left a window"
  program_running || { fail "the first program ended"; return; }
  xdotool key m  # the statistics menu's Menu: the first one still answers
  wait_until 10 transcript_has $'statistics menu.*menu 3\tperson' || fail "the first program does not answer"
  close_box "$(status_window)"
  expect_exit 20 0
  [ ! -e "$CASE_DIR/\$CON.lock" ] || fail "\$CON.lock is left behind"
}

# Launched as the desktop menu launches it (the entry's Exec line, in the
# home folder): a home folder holding a $CON2 keeps it, nothing new appears
# in the home folder itself, and two launches at once both run, each in a
# folder of its own under the documents folder.
case_desktop_entry() {
  local home=$CASE_DIR/home exec_line before after n pids=()
  mkdir -p "$home/Documents" "$home/.config"
  echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' > "$home/.config/user-dirs.dirs"
  echo "a trace of mine" > "$home/\$CON2"
  exec_line=$(sed -n 's/^Exec=//p' "$ROOT/dist/predprey.desktop")
  [ "${exec_line%% *}" = predprey ] || { fail "Exec does not start predprey: $exec_line"; return; }
  before=$(cd "$home" && ls -A | grep -v '^\.')
  for n in 1 2; do
    # shellcheck disable=SC2086  # the entry's arguments, split as a launcher does
    (cd "$home" && HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$CASE_DIR/.run \
      exec "$PROGRAM" ${exec_line#predprey} > "$CASE_DIR/out$n.txt" 2> "$CASE_DIR/err$n.txt") &
    pids+=($!)
  done
  local pid shown=0
  # The window helpers look at the windows of PROGRAM_PID.
  for pid in "${pids[@]}"; do
    PROGRAM_PID=$pid
    wait_until 30 has_window predprey && shown=$((shown + 1))
  done
  [ $shown = 2 ] || fail "two launches did not show two status windows ($shown)"
  for pid in "${pids[@]}"; do
    PROGRAM_PID=$pid
    has_window predprey && close_box "$(window_named predprey)"
  done
  for n in 1 2; do
    PROGRAM_PID=${pids[$((n - 1))]}
    wait_until 20 program_gone || { fail "launch $n did not end"; kill "$PROGRAM_PID"; }
    wait "$PROGRAM_PID" || fail "launch $n ended with status $?: $(cat "$CASE_DIR/err$n.txt")"
  done
  [ "$(cat "$home/\$CON2")" = "a trace of mine" ] || fail "the home folder's \$CON2 changed"
  after=$(cd "$home" && ls -A | grep -v '^\.')
  [ "$before" = "$after" ] || fail "the home folder changed: $before / $after"
  [ "$(find "$home/Documents/predprey" -mindepth 1 -maxdepth 1 -type d | wc -l)" = 2 ] ||
    fail "not two folders in Documents/predprey: $(ls "$home/Documents/predprey")"
  for n in 1 2; do
    grep -q "^predprey: the files of this run are in $home/Documents/predprey/" "$CASE_DIR/out$n.txt" ||
      fail "launch $n did not say where its files are: $(cat "$CASE_DIR/out$n.txt")"
  done
}

# One whole session on the real windows under a German locale (decimal
# comma) leaves the same files, byte for byte, as under the C locale: the
# session of tests/sessions/locale.txt with its data file.
case_locale_session() {
  locale -a 2> /dev/null | grep -qix 'de_DE\.utf-\?8' || { fail "no de_DE.UTF-8 locale (scripts/install-deps.sh)"; return; }
  local loc dir f
  for loc in C de_DE.UTF-8; do
    dir=$CASE_DIR/$loc
    mkdir -p "$dir"
    cp "$ROOT/tests/sessions/locale.txt" "$dir/script.txt"
    cp "$ROOT/tests/sessions/locale-data.txt" "$dir/data.txt"
    LANG=$loc LC_ALL=$loc start_program_in "$dir" --script script.txt --record steps.txt
    expect_exit 120 0 || return
    grep -q 'NODE RF\[1\]' "$dir/\$CON2" || fail "$loc: no trace in \$CON2"
    grep -q $'^graphics-dialog' "$dir/transcript.txt" || fail "$loc: the session did not reach the dialog"
  done
  for f in '$CON1' '$CON2' steps.txt phase.bmp time.bmp dialog.bmp out.txt err.txt; do
    [ -e "$CASE_DIR/C/$f" ] || { fail "$f was not written"; continue; }
    cmp -s "$CASE_DIR/C/$f" "$CASE_DIR/de_DE.UTF-8/$f" || fail "$f differs under de_DE.UTF-8"
  done
  # The window manager's repaint requests come when they come, whatever the
  # locale: the transcripts are the same without them and the checkpoints
  # that follow them.
  for loc in C de_DE.UTF-8; do
    awk 'skip && /^#@ event /{skip=0; next} {skip=0}
         /^deed\t\t\t\tat [^ ]* expose [0-9]*\tperson$/{skip=1; next} {print}' \
      "$CASE_DIR/$loc/transcript.txt" > "$CASE_DIR/$loc/asked.txt"
  done
  cmp -s "$CASE_DIR/C/asked.txt" "$CASE_DIR/de_DE.UTF-8/asked.txt" || fail "transcript.txt differs under de_DE.UTF-8"
  for f in phase.bmp time.bmp dialog.bmp; do
    [ "$(identify -format '%w %h' "$CASE_DIR/C/$f" 2> /dev/null)" = "392 356" ] || fail "$f is not a 392 x 356 picture"
  done
}

# Lines of the transcript so far.
transcript_lines() { wc -l < "$CASE_DIR/transcript.txt" 2> /dev/null || echo 0; }
# Waits until the transcript has grown past N lines: grown SECONDS N
grown() { wait_until "$1" eval '[ "$(transcript_lines)" -gt '"$2"' ]'; }

# A person's whole session, with no script: start, the prompts (one value
# typed), the run and its statistics menu, additional time, an Interrupt with
# Go To Menu, the future event list saved from the trace console, a graph
# saved, Quit. Then the transcript replayed headless in another folder
# writes the same files, byte for byte.
case_person_session_replays() {
  start_program --record steps.txt
  wait_until 30 has_window predprey || { fail "no status window"; return; }
  local status n box tries=0
  status=$(status_window)
  click_in "$status" $OK_AT
  wait_until 20 menu_open || { fail "no main menu after OK"; return; }
  xdotool key i
  for v in 1 2 3; do
    wait_until 20 has_window "Confirm or modify:" || { fail "starting value $v not asked"; return; }
    box=$(window_named "Confirm or modify:")
    n=$(transcript_lines)
    xdotool windowactivate --sync "$box" 2> /dev/null || xdotool windowfocus --sync "$box"
    [ $v = 2 ] && xdotool type 800
    xdotool key Return
    grown 10 "$n" || { fail "starting value $v not taken"; return; }
  done
  wait_until 20 menu_open || { fail "no run menu"; return; }
  xdotool key c
  wait_until 30 transcript_has $'^popup-menu\tstatistics menu' || true
  wait_until 30 menu_open || { fail "no statistics menu after the run"; return; }
  xdotool key m
  wait_until 20 transcript_has $'^popup-menu\tstatistics menu.*menu 3\tperson' || { fail "the statistics menu did not take Menu"; return; }
  wait_until 20 menu_open || { fail "no main menu after the run"; return; }
  xdotool key a
  wait_until 20 has_window "Aditional time" || { fail "additional time not asked"; return; }
  box=$(window_named "Aditional time")
  xdotool windowactivate --sync "$box" 2> /dev/null || xdotool windowfocus --sync "$box"
  xdotool type 1e9
  xdotool key Return
  interrupt_until_options "$status" || return
  click_in "$(window_named "Running options")" 30 88  # Go To Menu
  wait_until 10 menu_open || { fail "Go To Menu did not bring the run menu"; return; }
  transcript_has $'^deed\t\t\t\tinterrupt [0-9]* M\tperson' || fail "the Interrupt was not written with its activation"
  xdotool key f
  wait_until 20 has_window "predprey Trace Output" || { fail "the trace console did not show"; return; }
  n=$(transcript_lines)
  focus_key "$(window_named "predprey Trace Output")" alt+f
  sleep 0.3
  xdotool key s
  wait_until 20 has_window "Save As" || { fail "the console's Save As did not open"; return; }
  box=$(window_named "Save As")
  xdotool windowactivate --sync "$box" 2> /dev/null || xdotool windowfocus --sync "$box"
  xdotool type fel.txt
  xdotool key Return
  wait_until 10 transcript_has $'^save-dialog\tSave As\t\t\tfile fel.txt\tperson' || { fail "the file name was not taken"; return; }
  click_in "$status" $OK_AT  # Continue
  wait_until 20 menu_open || { fail "no run menu after the listing"; return; }
  xdotool key q
  wait_until 20 transcript_has $'run menu.*menu 9\tperson' || { fail "the run menu did not take Quit"; return; }
  # "Closing Graphics": the phase graph saved, then OK for it and each graph.
  local graph
  graph=$(windows_named "Basic Experiment" | head -1)
  [ -n "$graph" ] || { fail "no graph window"; return; }
  # The wait for OK takes the keyboard to the status window as it starts;
  # the person turns to the graph after that.
  wait_until 10 has_focus "$status" || fail "the status window did not take the keyboard at Closing Graphics"
  focus_key "$graph" alt+f
  sleep 0.3
  xdotool key s
  wait_until 20 has_window "Save As" || { fail "the graph's Save As did not open"; return; }
  box=$(window_named "Save As")
  xdotool windowactivate --sync "$box" 2> /dev/null || xdotool windowfocus --sync "$box"
  xdotool type graph.bmp
  xdotool key Return
  wait_until 10 test -s "$CASE_DIR/graph.bmp" || { fail "the graph was not saved"; return; }
  while program_running && [ "$tries" -lt 40 ]; do
    n=$(transcript_lines)
    click_in "$status" $OK_AT
    tries=$((tries + 1))
    grown 5 "$n" || true
  done
  expect_exit 20 0 || return
  transcript_has $'^deed\t\t\t\tat wait save [12] graph.bmp\tperson' || fail "the graph's Save As was not written"

  local replay=$CASE_DIR/replay f
  mkdir -p "$replay"
  (cd "$replay" && "$PROGRAM" --headless --script ../transcript.txt --record steps.txt \
    --transcript transcript.txt > out.txt 2> err.txt) ||
    { fail "the replay failed: $(head -c 300 "$replay/err.txt")"; return; }
  for f in '$CON1' '$CON2' steps.txt fel.txt graph.bmp; do
    [ -e "$CASE_DIR/$f" ] || { fail "$f was not written"; continue; }
    cmp -s "$CASE_DIR/$f" "$replay/$f" || fail "$f differs in the replay"
  done
}

# Presses a key for a wait for OK and waits for the transcript to take it:
# key_ok WHAT (WHAT names the wait in the failure). The status window must
# have the keyboard already: nothing here gives it.
key_ok() {
  local status n
  status=$(status_window)
  wait_until 10 has_focus "$status" || { fail "$1: the status window does not have the keyboard"; return 1; }
  n=$(transcript_lines)
  xdotool key Return
  grown 10 "$n" || { fail "$1: Return on OK was not taken"; return 1; }
  sleep 0.3
}

# Return for each wait for OK until a popup menu opens: oks_until_menu WHAT.
# A trace too long for its console is announced first (Return closes the
# warning) and offered for saving (Escape declines).
oks_until_menu() {
  local i
  for i in 1 2 3 4 5 6; do
    wait_until 3 eval 'menu_open || has_window Warning || has_window "Save As"'
    menu_open && return 0
    if has_window Warning; then
      wait_until 5 has_focus "$(window_named Warning)" || { fail "the warning before $1 has no keyboard"; return 1; }
      xdotool key Return
      wait_until 10 lacks_window Warning || { fail "Return did not close the warning before $1"; return 1; }
    elif has_window "Save As"; then
      wait_until 5 has_focus "$(window_named "Save As")" || { fail "the save dialog before $1 has no keyboard"; return 1; }
      xdotool key Escape
      wait_until 10 lacks_window "Save As" || { fail "Escape did not close the save dialog before $1"; return 1; }
    else
      key_ok "OK $i before $1" || return 1
    fi
  done
  wait_until 20 menu_open || { fail "no menu: $1"; return 1; }
}

# Moves the keyboard with F6 (the program's own key) until WINDOW has it.
f6_to() {
  local i
  for i in 1 2 3 4 5 6 7 8; do
    has_focus "$1" && return 0
    xdotool key F6
    sleep 0.3
  done
  has_focus "$1" || { fail "F6 did not bring the keyboard to $2"; return 1; }
}

# A whole session with the keyboard only: no pointer, no window manager's
# keys, every key sent to whatever has the focus. Return at the start, the
# prompts (one value typed), a traced run, the trace console's Save As
# reached with F6 and Alt+F, the statistics menu with its warning, a long
# run interrupted with Alt+I, each running option chosen by its key, Quit
# and "Closing Graphics". The files written are checked.
case_keyboard_session() {
  start_program
  wait_until 30 has_window predprey || { fail "no status window"; return; }
  local status box v trace
  status=$(status_window)
  key_ok "OK at start" || return
  wait_until 20 menu_open || { fail "no main menu after OK"; return; }
  xdotool key i
  for v in 1 2 3; do
    wait_until 20 has_window "Confirm or modify:" || { fail "starting value $v not asked"; return; }
    box=$(window_named "Confirm or modify:")
    wait_until 5 has_focus "$box" || { fail "starting value $v: the input box has no keyboard"; return; }
    n=$(transcript_lines)
    [ $v = 2 ] && xdotool type 800
    xdotool key Return
    grown 10 "$n" || { fail "starting value $v not taken"; return; }
  done
  wait_until 20 menu_open || { fail "no run menu"; return; }
  xdotool key t  # the run with the trace on
  wait_until 60 has_window "predprey Trace Output" || { fail "the trace was not shown after the run"; return; }
  trace=$(window_named "predprey Trace Output")
  # The trace console is shown to be read, the keyboard is on OK: F6 takes
  # it to the console, Alt+F S to its Save As.
  wait_until 10 has_focus "$status" || { fail "the status window did not take the keyboard with the trace shown"; return; }
  f6_to "$trace" "the trace console" || return
  xdotool key alt+f
  sleep 0.3
  xdotool key s
  wait_until 20 has_window "Save As" || { fail "the console's Save As did not open"; return; }
  wait_until 5 has_focus "$(window_named "Save As")" || fail "the save dialog has no keyboard"
  xdotool type trace-copy.txt
  xdotool key Return
  wait_until 10 transcript_has $'^save-dialog\tSave As\t\t\tfile trace-copy.txt\tperson' || { fail "the file name was not taken"; return; }
  wait_until 5 has_focus "$trace" || fail "the keyboard did not come back to the console after Save As"
  f6_to "$status" "the status window" || return
  oks_until_menu "the statistics menu" || return
  xdotool key f  # no tables: a warning, which Escape closes
  wait_until 10 has_window Warning || { fail "no warning for the frequency tables"; return; }
  wait_until 5 has_focus "$(window_named Warning)" || fail "the warning box has no keyboard"
  xdotool key Escape
  wait_until 10 lacks_window Warning || { fail "Escape did not close the warning"; return; }
  wait_until 20 menu_open || { fail "no statistics menu after the warning"; return; }
  xdotool key m
  wait_until 20 transcript_has $'^popup-menu\tstatistics menu.*menu 3\tperson' || { fail "the statistics menu did not take Menu"; return; }
  wait_until 20 menu_open || { fail "no main menu after the run"; return; }
  xdotool key a
  wait_until 20 has_window "Aditional time" || { fail "additional time not asked"; return; }
  wait_until 5 has_focus "$(window_named "Aditional time")" || fail "the additional time's box has no keyboard"
  xdotool type 1e9
  xdotool key Return
  wait_until 20 transcript_has $'^input-box\tAditional time.*person' || { fail "additional time not taken"; return; }
  # The long run: Alt+I on the status window, which kept the keyboard
  # while the graphs opened; the running options take it on their first
  # button that can be chosen, and Escape is their close box.
  local letter option
  for letter in x a g; do
    wait_until 10 has_focus "$status" || { fail "the status window does not have the keyboard during the run"; return; }
    sleep 0.3
    xdotool key alt+i
    wait_until 10 has_window "Running options" || { fail "Alt+I did not interrupt"; return; }
    wait_until 5 has_focus "$(window_named "Running options")" || fail "the running options have no keyboard"
    case $letter in
      x) xdotool key Escape ;;
      a) xdotool key Return ;;  # the first that can be chosen: Activate Trace
      g) xdotool key alt+g ;;
    esac
    wait_until 10 lacks_window "Running options" || { fail "the running options did not take the key for $letter"; return; }
  done
  for option in X T M; do
    transcript_has $'^deed\t.*interrupt.* '"$option"$'\tperson' || fail "the running option $option was not written"
  done
  # Go To Menu with the trace on: the trace is shown (OK), then the run menu.
  oks_until_menu "the run menu after Go To Menu" || return
  xdotool key q
  wait_until 20 transcript_has $'run menu.*menu 9\tperson' || { fail "the run menu did not take Quit"; return; }
  # "Closing Graphics" and a "Continue" for each graph.
  local tries=0
  while program_running && [ $tries -lt 6 ]; do
    wait_until 10 eval 'has_focus "$status" || program_gone' || { fail "the status window lost the keyboard while closing the graphs"; return; }
    program_running || break
    n=$(transcript_lines)
    xdotool key Return
    tries=$((tries + 1))
    grown 10 "$n" || program_gone || { fail "Return $tries while closing the graphs was not taken"; return; }
  done
  expect_exit 20 0 || return
  [ "$(grep -c $'^status-ok\tpredprey\t\(Closing Graphics\|Continue\)\t\tok\tperson' "$CASE_DIR/transcript.txt")" -ge 5 ] ||
    fail "expected the person's OKs by Return: the traces shown, Closing Graphics and each graph"
  # What was written: the trace copy is the trace file as it stood.
  local copy=$CASE_DIR/trace-copy.txt
  [ -s "$copy" ] || { fail "the trace copy was not written"; return; }
  cmp -s -n "$(stat -c %s "$copy")" "$copy" "$CASE_DIR/\$CON2" || fail "the trace copy is not the trace file's beginning"
  grep -q 'NODE RF\[1\]' "$copy" || fail "the trace copy holds no trace"
  [ "$(grep $'^status-ok\t' "$CASE_DIR/transcript.txt" | grep -vc $'\tperson$')" = 0 ] ||
    fail "an OK was not the person's"
}

# What a screen reader finds, read through AT-SPI (scripts/a11y-check.py) on
# a session bus of the case's own while a person plays with the keyboard:
# every focusable control of the status window, the graphics dialog, a
# graph, a prompt and the running options has a name and a role that says
# what it is; a graph's description names its axes and, at the end of a
# run, the latest point. (A drop-down box is named by the entry shown; a
# screen reader reads its label through the label's relation to it.)
case_screen_reader() {
  # The system's Python, which Debian's python3-pyatspi is for, even where
  # another python3 comes first in PATH.
  A11Y_PYTHON=
  local p
  for p in /usr/bin/python3 python3; do
    "$p" -c 'import pyatspi' 2> /dev/null && { A11Y_PYTHON=$p; break; }
  done
  [ -n "$A11Y_PYTHON" ] || { fail "python3-pyatspi is missing (scripts/install-deps.sh)"; return; }
  write_data
  local bus=$CASE_DIR/a11y-bus
  dbus-daemon --session --nofork --print-address=3 3> "$bus" > "$CASE_DIR/a11y-bus.log" 2>&1 &
  A11Y_BUS_PID=$!
  wait_until 10 test -s "$bus" || { fail "no session bus"; return; }
  local DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$bus")
  export DBUS_SESSION_BUS_ADDRESS
  screen_reader_session
  program_running && kill "$PROGRAM_PID" 2> /dev/null
  kill "$A11Y_BUS_PID" 2> /dev/null
  wait "$A11Y_BUS_PID" 2> /dev/null
}

a11y() { "$A11Y_PYTHON" "$ROOT/scripts/a11y-check.py" "$PROGRAM_PID" "$@" || fail "what a screen reader finds in \"$1\" (above)"; }

screen_reader_session() {
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_program
  wait_until 30 has_window predprey || { fail "no status window"; return; }
  local status dialog v n
  status=$(status_window)
  a11y predprey --expect "push button=OK" --expect "push button=Interrupt"
  key_ok "OK at start" || return
  wait_until 20 menu_open || { fail "no main menu after OK"; return; }
  # The graphics dialog: its file's variables, one made a curve by Down and
  # Enter, Accept (Alt+A) and Apply (Alt+P): a graph opens.
  xdotool key g
  wait_until 20 has_window Open || { fail "no file dialog for the graphics"; return; }
  wait_until 5 has_focus "$(window_named Open)" || fail "the file dialog has no keyboard"
  xdotool type data.txt
  xdotool key Return
  wait_until 10 lacks_window Open || { fail "the data file was not taken"; return; }
  dialog=$(window_named "Graphics dialog")
  wait_until 10 has_focus "$dialog" || { fail "the graphics dialog did not take the keyboard"; return; }
  a11y "Graphics dialog" --expect "list=Variables in File" --expect "list=Dependent Variables" \
    --expect "combo box=TIME *" --expect "push button=Add Selection" \
    --expect "push button=Accept" --expect "push button=Color of dependent variable 1" \
    --expect "push button=Background color" --expect "table=Independent variable's range" \
    --expect "(text|entry)=Window height"
  xdotool key Down Return
  sleep 0.5
  xdotool key alt+a
  sleep 0.5
  xdotool key alt+p
  wait_until 20 has_window "Graphic 1" || { fail "Accept and Apply by their keys did not draw a graph"; return; }
  a11y "Graphic 1" --description "^Graphic 1: .* against .*\\. Horizontal axis: .* from .* to .*\\. Vertical axis: "
  # Escape is Finish: the graph is drawn whole, then closed after OKs.
  xdotool key Escape
  oks_until_menu "the main menu after the graphics dialog" || return
  xdotool key i
  for v in 1 2 3; do
    wait_until 20 has_window "Confirm or modify:" || { fail "starting value $v not asked"; return; }
    wait_until 5 has_focus "$(window_named "Confirm or modify:")" || { fail "starting value $v: the input box has no keyboard"; return; }
    [ $v = 1 ] && a11y "Confirm or modify:" --expect "(text|entry)=RABBITS +INITIAL" --expect "push button=OK" --expect "push button=Cancel"
    n=$(transcript_lines)
    xdotool key Return
    grown 10 "$n" || { fail "starting value $v not taken"; return; }
  done
  wait_until 20 menu_open || { fail "no run menu"; return; }
  xdotool key c
  wait_until 60 menu_open || { fail "no statistics menu after the run"; return; }
  a11y "Basic Experiment" --description "^Basic Experiment: .* Latest at (TIME 650|RABBITS [0-9.e+-]+): "
  xdotool key m
  wait_until 20 menu_open || { fail "no main menu after the run"; return; }
  xdotool key a
  wait_until 20 has_window "Aditional time" || { fail "additional time not asked"; return; }
  xdotool type 1e9
  xdotool key Return
  wait_until 10 has_focus "$status" || { fail "the status window does not have the keyboard during the run"; return; }
  sleep 0.3
  xdotool key alt+i
  wait_until 10 has_window "Running options" || { fail "Alt+I did not interrupt"; return; }
  a11y "Running options" --expect "radio button=Activate Trace" --expect "radio button=Suspend Trace" \
    --expect "radio button=Go To Menu"
  xdotool key alt+g
  oks_until_menu "the run menu after Go To Menu" || return
  xdotool key q
  local tries=0
  while program_running && [ $tries -lt 6 ]; do
    wait_until 10 eval 'has_focus "$status" || program_gone' || { fail "the status window lost the keyboard while closing the graphs"; return; }
    program_running || break
    xdotool key Return
    tries=$((tries + 1))
    sleep 0.5
  done
  expect_exit 20 0
}

# A few fixed seeds of the random person (scripts/random-person.sh), each
# replayed headless: every file, the exit status and the transcript the same.
# It runs on a display and openbox of its own; a soak runs more seeds.
case_random_person() {
  bash "$ROOT/scripts/random-person.sh" -e "$PROGRAM" -a 25 1 2 3 > "$CASE_DIR/random-person.log" 2>&1 ||
    fail "$(tail -5 "$CASE_DIR/random-person.log" | tr '\n' ' ')"
}

# Close boxes: a console hides, a graph window stays, the warning box answers
# OK, an input box answers Cancel, the status window ends the program.
case_close_boxes() {
  printf 'ok\nmenu 2\n' > "$CASE_DIR/script.txt"
  start_program --script script.txt
  wait_until 30 has_window "Title of Experiment" || { fail "the title's input box did not open"; return; }
  local box
  box=$(window_named "Title of Experiment")
  read -r x y w h <<< "$(frame_of "$box")"
  [ $((x + w / 2)) -ge 639 ] && [ $((x + w / 2)) -le 641 ] && [ $((y + h / 2)) -ge 511 ] &&
    [ $((y + h / 2)) -le 513 ] || fail "input box frame $x $y $w $h is not centred"
  close_box "$box"
  wait_until 10 menu_open || { fail "no main menu after the input box closed"; return; }
  transcript_has $'input-box\tTitle of Experiment.*cancel\tperson' || fail "the input box did not answer Cancel"
  # Initialize and run, the three values as offered, then the run menu's
  # "display Future Event List": the trace console.
  xdotool key i
  for v in 1 2 3; do
    wait_until 20 has_window "Confirm or modify:" || { fail "starting value $v not asked"; return; }
    focus_key "$(window_named "Confirm or modify:")" Return
    wait_until 10 eval '[ "$(grep -c "^input-box	Confirm" "$CASE_DIR/transcript.txt")" -ge '$v' ]'
  done
  wait_until 20 menu_open || { fail "no run menu"; return; }
  xdotool key f
  wait_until 20 has_window "predprey Trace Output" || { fail "the trace console did not show"; return; }
  local console f
  console=$(window_named "predprey Trace Output")
  f=$(frame_of "$console")
  [ "$f" = "-3 89 706 553" ] || fail "trace console frame $f, expected -3 89 706 553"
  close_box "$console"
  wait_until 10 lacks_window "predprey Trace Output" || fail "the console's close box did not hide it"
  program_running || { fail "closing the console ended the program"; return; }
  click_in "$(status_window)" $OK_AT
  wait_until 20 menu_open || { fail "no run menu after the listing"; return; }
  xdotool key c
  wait_until 60 count_is "Basic Experiment" 2 || { fail "the graphs did not open"; return; }
  local graph
  graph=$(window_named "Basic Experiment")
  wait_until 60 menu_open || { fail "no statistics menu"; return; }
  close_box "$graph"
  sleep 0.5
  [ "$(count_named "Basic Experiment")" = 2 ] || fail "a graph window's close box closed it"
  xdotool key f
  wait_until 20 has_window "Warning" || { fail "no warning for the frequency tables"; return; }
  close_box "$(window_named "Warning")"
  wait_until 10 lacks_window "Warning" || fail "the warning's close box did not close it"
  wait_until 10 transcript_has $'message-box\tWarning\tNo tables defined\t\tok\tperson' ||
    fail "the warning did not answer OK"
  wait_until 10 menu_open || fail "no statistics menu after the warning"
  close_box "$(status_window)"
  expect_exit 20 0
}

# The graphics dialog's error box (Cancel/Retry) closed answers Cancel: the
# dialog ends and the main menu returns; the dialog's close box is Finish.
case_close_boxes_dialogs() {
  write_data
  printf 'ok\nmenu 4\nfile missing.txt\n' > "$CASE_DIR/script.txt"
  start_program --script script.txt
  wait_until 30 has_window "Error" || { fail "no error box for the missing file"; return; }
  close_box "$(window_named "Error")"
  wait_until 10 transcript_has $'message-box\tError\tFile not found.*cancel\tperson' ||
    { fail "the error box did not answer Cancel"; return; }
  wait_until 10 menu_open || { fail "no main menu after the dialog ended"; return; }
  xdotool key g
  wait_until 20 has_window "Open" || { fail "no open-file dialog"; return; }
  close_box "$(window_named "Open")"
  wait_until 10 menu_open || { fail "no main menu after the file dialog closed"; return; }
  close_box "$(status_window)"
  expect_exit 20 0
}

# A "window manager" that says it runs but never frames or reports anything
# (the root names itself as the manager): every wait for it is bounded, the
# program runs through, and the windows go where they are asked.
case_silent_window_manager() {
  local root
  root=$(xwininfo -root | awk '/Window id:/{print $4}')
  wmctrl -m > /dev/null 2>&1  # makes the atom, which xprop will not
  xprop -root -f _NET_SUPPORTING_WM_CHECK 32c -set _NET_SUPPORTING_WM_CHECK "$root"
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "= $((root))$" || { fail "could not pose as a window manager"; return; }
  printf 'ok\ncontinue auto\nmenu 1\nok\nok\nok\nmenu 1\nmenu 3\nmenu 6\n' > "$CASE_DIR/script.txt"
  start_program --script script.txt
  expect_exit 60 0
  xprop -root -remove _NET_SUPPORTING_WM_CHECK
}

# A display that refuses this user: the program's own one line, status 64.
case_unauthorized_display() {
  local n
  n=$(free_display) || { fail "no second display free"; return; }
  xauth -f "$CASE_DIR/auth" add ":$n" . "$(mcookie)" 2> /dev/null
  Xvfb ":$n" -auth "$CASE_DIR/auth" -screen 0 640x480x24 -nolisten tcp > /dev/null 2>&1 &
  local xpid=$!
  wait_until 10 eval "[ -e /tmp/.X11-unix/X$n ]" || { fail "the second Xvfb did not start"; return; }
  sleep 0.2
  (cd "$CASE_DIR" && DISPLAY=":$n" XAUTHORITY=/dev/null "$PROGRAM" > out.txt 2> err.txt)
  local status=$?
  kill "$xpid"
  [ $status = 64 ] || fail "status $status, expected 64"
  [ "$(wc -l < "$CASE_DIR/err.txt")" = 1 ] || fail "expected one line on stderr: $(cat "$CASE_DIR/err.txt")"
  grep -q "^predprey: cannot open display :$n (Authorization required" "$CASE_DIR/err.txt" ||
    fail "unexpected message: $(cat "$CASE_DIR/err.txt")"
  (cd "$CASE_DIR" && DISPLAY=":$n" "$PROGRAM" > out.txt 2> err.txt)
  status=$?
  [ $status = 64 ] || fail "no server: status $status, expected 64"
}

# The display dies in the middle of a long run: the program's own line,
# status 1, every recorded row whole and the folder's lock gone.
case_display_lost() {
  local n
  n=$(free_display) || { fail "no second display free"; return; }
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
  local xpid=$!
  wait_until 10 eval "[ -e /tmp/.X11-unix/X$n ]" || { fail "the second Xvfb did not start"; return; }
  printf 'ok\nmenu 1\nok\nok\nok\nmenu 1\nmenu 3\nmenu 5\ninput 1e9\n' > "$CASE_DIR/script.txt"
  DISPLAY=":$n" start_program --script script.txt --record steps.dat
  wait_until 60 eval "[ \$(stat -c %s '$CASE_DIR/steps.dat' 2> /dev/null || echo 0) -gt 200000 ]" ||
    { fail "the long run did not start"; kill "$xpid"; return; }
  kill "$xpid"
  expect_exit 20 1 || return
  grep -q "^predprey: the connection to the display was lost; the output files are closed$" \
    "$CASE_DIR/err.txt" || fail "unexpected message: $(cat "$CASE_DIR/err.txt")"
  [ "$(tail -c 1 "$CASE_DIR/steps.dat" | od -An -c | tr -d ' ')" = '\n' ] || fail "the record ends mid-row"
  awk 'NR > 4 && NF != 3 { bad = 1 } END { exit bad }' "$CASE_DIR/steps.dat" || fail "a torn row in the record"
  [ ! -e "$CASE_DIR/\$CON.lock" ] || fail "the folder lock was left behind"
}

# QT_SCALE_FACTOR=2: every window twice as large, the pictures saved at
# their logical size. The status window, 1464 pixels wide at this scale, does
# not fit the 1280 of the screen: it takes its narrow layout (the name and
# version lines go, the controls move left by 168) and stays on the screen,
# OK and Interrupt uncovered.
case_scale_2() {
  printf 'ok\nmenu 1\nok\nok\nok\nmenu 1\nmenu 3\nsave 1 one.bmp\nsave 2 two.bmp\n' \
    > "$CASE_DIR/script.txt"
  QT_SCALE_FACTOR=2 start_program --script script.txt
  wait_until 60 count_is "Basic Experiment" 2 || { fail "the graphs did not open"; return; }
  wait_until 60 transcript_has $'deed.*two.bmp' || { fail "the pictures were not saved"; return; }
  wait_until 20 menu_open || { fail "no main menu"; return; }
  local status g tops=""
  status=$(status_window)
  read -r _ _ w h <<< "$(client_of "$status")"
  [ "$w $h" = "1128 124" ] || fail "status window client $w x $h, expected 1128 x 124"
  read -r x _ w _ <<< "$(frame_of "$status")"
  [ $((x + w)) -le 1280 ] || fail "status window frame reaches x $((x + w)), off the screen"
  local ok_x=$((2 * (${OK_AT% *} - 168))) int_x=$((2 * (${INTERRUPT_AT% *} - 168)))
  owns_point "$status" $ok_x $((2 * ${OK_AT#* })) "OK"
  owns_point "$status" $int_x $((2 * ${INTERRUPT_AT#* })) "Interrupt"
  # The screen is 640 x 512 logical pixels: the second graph does not fit
  # beside the first and goes 50 (100 on the screen) below its top.
  for g in $(windows_named "Basic Experiment"); do
    read -r x y _ <<< "$(frame_of "$g")"
    tops="$tops $y"
    [ "$x" -ge 1 ] && [ "$x" -le 3 ] || fail "graph window frame left $x, expected 2 (1 scaled)"
    read -r _ _ w _ <<< "$(client_of "$g")"
    [ "$w" = 784 ] || fail "graph window client width $w, expected 784"
  done
  [ "$tops" = " 100 200" ] || fail "graph window frame tops$tops, expected 100 200"
  import -window root "$OUT/scale2-graphs.png" 2> /dev/null
  close_box "$status"
  expect_exit 20 0
  for p in one two; do
    [ "$(identify -format '%w %h' "$CASE_DIR/$p.bmp" 2> /dev/null)" = "392 356" ] ||
      fail "$p.bmp is $(identify -format '%w x %h' "$CASE_DIR/$p.bmp" 2> /dev/null), expected 392 x 356"
  done
}

# --- running ------------------------------------------------------------------------

selected() {
  [ ${#SELECTED[@]} -eq 0 ] && return 0
  local s
  for s in "${SELECTED[@]}"; do [ "$s" = "$1" ] && return 0; done
  return 1
}

wm_wanted() { [ -z "$ONLY_WMS" ] || [[ ",$ONLY_WMS," == *",$1,"* ]]; }

run_case() {
  local name=$1 wm=$2
  CASE_DIR=$WORK/$name-$wm
  mkdir -p "$CASE_DIR/.config" "$CASE_DIR/.run"
  chmod 700 "$CASE_DIR/.run"
  CASE_FAILED=0
  CASE_SKIPPED=0
  PROGRAM_PID=
  local started=$SECONDS
  echo "  $name ($wm)"
  "case_$name"
  if [ -n "$PROGRAM_PID" ] && program_running; then
    [ $CASE_FAILED = 1 ] && import -window root "$OUT/$name-$wm.png" 2> /dev/null
    kill "$PROGRAM_PID" 2> /dev/null
    wait "$PROGRAM_PID" 2> /dev/null
  elif [ $CASE_FAILED = 1 ]; then
    import -window root "$OUT/$name-$wm.png" 2> /dev/null
  fi
  if [ $CASE_FAILED = 1 ]; then
    cp -r "$CASE_DIR" "$OUT/$name-$wm"
    FAILURES+=("$name ($wm)")
    echo "  FAILED $name ($wm) after $((SECONDS - started)) s"
  elif [ $CASE_SKIPPED = 1 ]; then
    SKIPS+=("$name ($wm)")
  else
    echo "  ok $name ($wm), $((SECONDS - started)) s"
  fi
}

start_display || exit 2
for wm in openbox fluxbox xfwm4 metacity mutter kwin_x11 i3 none; do
  wm_wanted "$wm" || continue
  todo=()
  for c in "${CASES[@]}"; do
    name=${c%%:*}
    wms=${c#*:}
    [[ ",$wms," == *",$wm,"* ]] && selected "$name" && todo+=("$name")
  done
  [ ${#todo[@]} -eq 0 ] && continue
  echo "desktop-test: $wm on $DISPLAY"
  if [ "$wm" != none ] && ! command -v "$wm" > /dev/null; then
    FAILURES+=("$wm is missing (scripts/install-deps.sh)")
    continue
  fi
  if [ "$wm" != none ]; then start_wm "$wm" || { FAILURES+=("$wm did not start"); continue; }; fi
  for name in "${todo[@]}"; do run_case "$name" "$wm"; done
  [ "$wm" != none ] && stop_wm
done

if [ ${#FAILURES[@]} -gt 0 ]; then
  echo "desktop-test: ${#FAILURES[@]} failed: ${FAILURES[*]} (screenshots and files in $OUT)"
  exit 1
fi
[ ${#SKIPS[@]} -gt 0 ] && echo "desktop-test: skipped: ${SKIPS[*]}"
echo "desktop-test: all passed"
