#!/usr/bin/env bash
# The project's own random person: plays random but plausible sessions on
# the real windows (Xvfb, openbox, real X input through xdotool), each with
# --transcript, then replays every session headless in another folder and
# compares what both made: every file, the exit status, and the transcript
# (checkpoints included; the sources and the screen's size apart).
#
#   bash scripts/random-person.sh [-e PROGRAM] [-a ACTIONS] SEED...
#   bash scripts/random-person.sh [-e PROGRAM] [-a ACTIONS] -n COUNT [-s FIRST]
#
# A seed sets the person's choices (the session itself also depends on how
# fast the program runs, so a seed is a kind of session, not a recording:
# the transcript is). ACTIONS (default 40) bounds a session's deeds. Each
# failing seed is kept in build/random-person/seed-N with both folders, the
# transcript and the differences; the summary lists sessions run, replayed
# exactly, and failing seeds. Exit status 1 when any seed failed.
#
# The person: at each moment it looks at what the program shows and does
# something a person might there: picks menu items by their letters (and
# Escape), types good and bad values into input boxes or closes them,
# answers message boxes, clicks OK (also while a run goes on), clicks
# Interrupt at random moments and picks each running option or closes the
# running options with their close box, edits consoles and saves them,
# saves graphs, opens good, bad and missing data files in the graphics
# dialog and clicks and types in it, closes windows with their close boxes,
# and ends the session by closing the status window or with a signal.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
unset QT_QPA_PLATFORM

PROGRAM=$ROOT/build/predprey
ACTIONS=40
COUNT=0
FIRST=1
while getopts "e:a:n:s:" opt; do
  case $opt in
    e) PROGRAM=$(realpath "$OPTARG") ;;
    a) ACTIONS=$OPTARG ;;
    n) COUNT=$OPTARG ;;
    s) FIRST=$OPTARG ;;
    *) exit 64 ;;
  esac
done
shift $((OPTIND - 1))
SEEDS=("$@")
if [ "$COUNT" -gt 0 ]; then
  for ((i = 0; i < COUNT; i++)); do SEEDS+=($((FIRST + i))); done
fi
[ ${#SEEDS[@]} -gt 0 ] || { echo "random-person: no seeds (give SEED... or -n COUNT)"; exit 64; }

for tool in Xvfb xdotool xwininfo xprop wmctrl openbox; do
  command -v "$tool" > /dev/null || { echo "random-person: $tool is missing (scripts/install-deps.sh)"; exit 2; }
done
[ -x "$PROGRAM" ] || { echo "random-person: no program at $PROGRAM (build it first)"; exit 2; }

OUT=$ROOT/build/random-person
mkdir -p "$OUT"
WORK=$(mktemp -d /tmp/random-person.XXXXXX)
source "$ROOT/scripts/desktop-lib.sh"
trap end_own_jobs EXIT
fail() { echo "    $*"; CASE_FAILED=1; echo "$*" >> "$CASE_DIR/differences.txt"; }

pick() { echo $((RANDOM % $1)); }      # 0..N-1
chance() { [ $((RANDOM % 100)) -lt "$1" ]; }  # true N times in 100
moment() { sleep "0.$((RANDOM % 4))$((RANDOM % 10))"; }

# Every window of the program that the window manager shows: "ID NAME" lines.
program_windows() {
  local id props name
  for id in $(xprop -root _NET_CLIENT_LIST 2> /dev/null | sed -n 's/.*# //p' | tr -d ,); do
    props=$(xprop -id "$id" _NET_WM_PID _NET_WM_NAME 2> /dev/null)
    grep -q "^_NET_WM_PID(CARDINAL) = $PROGRAM_PID\$" <<< "$props" || continue
    name=$(sed -n 's/^_NET_WM_NAME[^=]*= "\(.*\)"$/\1/p' <<< "$props")
    echo "$id $name"
  done
}

focus() { xdotool windowactivate --sync "$1" 2> /dev/null || xdotool windowfocus --sync "$1" 2> /dev/null; }

# Text a person types into a box: mostly numbers, now and then garbage.
typed_value() {
  case $(pick 8) in
    0) echo "abc" ;;
    1) echo "" ;;
    2) echo "-5" ;;
    3) echo "1e9" ;;
    4) echo "$((RANDOM % 3000))" ;;
    *) echo "$((RANDOM % 100 + 1))" ;;
  esac
}

answer_box() {  # an input box: type and Enter, Enter, Escape, or its close box
  local id=$1
  focus "$id"
  case $(pick 6) in
    0) xdotool key Escape ;;
    1) close_box "$id" ;;
    2) xdotool key Return ;;
    *) xdotool key ctrl+a type -- "$(typed_value)"; xdotool key Return ;;
  esac
}

answer_message() {  # a message box: its buttons by key, or the close box
  local id=$1
  focus "$id"
  case $(pick 5) in
    0) close_box "$id" ;;
    1) xdotool key y ;;
    2) xdotool key n ;;
    3) xdotool key Escape ;;
    *) xdotool key Return ;;
  esac
}

answer_file() {  # an open or save dialog: a file name, or Cancel
  local id=$1 name
  focus "$id"
  if chance 15; then xdotool key Escape; return; fi
  case $2 in
    open) name=$(printf '%s\n' data.txt data.txt bad.txt missing.txt | shuf -n 1 --random-source=<(yes $RANDOM)) ;;
    *) name="saved$((RANDOM % 3)).$3" ;;
  esac
  xdotool type -- "$name"
  xdotool key Return
}

pick_in_menu() {
  if chance 8; then xdotool key Escape; return; fi
  # The accelerators of the main, run and statistics menus; a letter the
  # menu shown lacks does nothing. Quit comes rarely.
  local keys=(i i i o r g g a c c s e f f k t m m)
  chance 6 && keys=(q)
  xdotool key "${keys[$(pick ${#keys[@]})]}"
}

running_options() {
  local id=$1
  case $(pick 5) in
    0) close_box "$id" ;;
    1) click_in "$id" 30 24 ;;  # Activate Trace
    2) click_in "$id" 30 56 ;;  # Suspend Trace (disabled unless the trace shows)
    *) click_in "$id" 30 88 ;;  # Go To Menu
  esac
}

graphics_dialog() {  # a click or an entry in the graphics dialog
  local id=$1
  case $(pick 12) in
    0 | 1) click_in "$id" 70 $((32 + 16 * $(pick 3))) ;;              # a variable
    2) xdotool keydown ctrl; click_in "$id" 70 $((32 + 16 * $(pick 3))); xdotool keyup ctrl ;;
    3 | 4) click_in "$id" 164 60 ;;                                  # Add
    5) click_in "$id" 256 412 ;;                                     # Accept
    6) click_in "$id" 436 412 ;;                                     # Apply
    7) click_in "$id" 436 492 ;;                                     # Finish
    8) click_in "$id" 256 492 ;;                                     # New Graphic
    9) click_in "$id" $((370 + 66 * $(pick 2))) $((8 + 19 + 19 * $(pick 3)));  # a cell
       chance 50 && xdotool type -- "$(typed_value)"
       xdotool key Return ;;
    10) click_in "$id" $((370 + 66 * $(pick 2))) 298                 # the range
        chance 50 && xdotool type -- "$(typed_value)"
        xdotool key Return ;;
    *) close_box "$id" ;;
  esac
}

console_or_graph() {  # edit a console and save it, or save a graph
  local id=$1 name=$2
  focus "$id"
  if [[ $name == *"Output"* ]] && chance 60; then
    click_in "$id" 100 100
    xdotool type -- "typed $RANDOM "
  fi
  case $(pick 4) in
    0) close_box "$id" ;;
    *) xdotool key --clearmodifiers alt+f; sleep 0.3; xdotool key s ;;
  esac
}

# One thing done, chosen by what the program shows now.
act() {
  local windows id name status
  windows=$(program_windows)
  status=$(status_window)
  # A modal window waits first.
  while read -r id name; do
    case $name in
      "Confirm or modify:" | "Confirm or change data" | "Title of Experiment" | "Replications" | "Aditional time" | "Enter"*)
        answer_box "$id"; return ;;
      Warning | Error | Confirm) answer_message "$id"; return ;;
      "Save As") answer_file "$id" save txt; return ;;
      *Open* | *open* | "Select"*) answer_file "$id" open; return ;;
      Color | Print*) focus "$id"; xdotool key Escape; return ;;
    esac
  done <<< "$windows"
  if menu_open; then pick_in_menu; return; fi
  id=$(awk '$2 == "Running" && $3 == "options" {print $1; exit}' <<< "$windows")
  if [ -n "$id" ]; then running_options "$id"; return; fi
  id=$(awk '$2 == "Graphics" && $3 == "dialog" {print $1; exit}' <<< "$windows")
  if [ -n "$id" ] && chance 80; then graphics_dialog "$id"; return; fi
  [ -n "$status" ] || return
  case $(pick 20) in
    0 | 1 | 2 | 3) click_in "$status" $INTERRUPT_AT ;;
    4 | 5)
      read -r id name <<< "$(grep -E 'Output|Basic Experiment|Graphic' <<< "$windows" | shuf -n 1 --random-source=<(yes $RANDOM))"
      if [ -n "$id" ]; then console_or_graph "$id" "$name"; else click_in "$status" $OK_AT; fi ;;
    *) click_in "$status" $OK_AT ;;
  esac
}

play() {
  local seed=$1
  RANDOM=$seed
  {
    printf 'TIME\nRABBITS\nFOXES\n#\n'
    for i in $(seq 0 60); do echo "$i $((1000 + 10 * i)) $((500 + 5 * i))"; done
  } > "$CASE_DIR/data.txt"
  printf 'TIME\nRABBITS\n#\n0 1000\n1 x\n' > "$CASE_DIR/bad.txt"
  start_program --record steps.txt
  wait_until 30 has_window predprey || { fail "no status window"; return 1; }
  local a id
  for ((a = 0; a < ACTIONS; a++)); do
    program_running || break
    act
    moment
  done
  # The end: the status window closed, or a signal at a random moment.
  EXPECTED=0
  if program_running; then
    case $(pick 6) in
      0) kill -TERM "$PROGRAM_PID"; EXPECTED=143 ;;
      1) kill -INT "$PROGRAM_PID"; EXPECTED=130 ;;
      *) close_box "$(status_window)" ;;
    esac
  fi
  # A dialog the person left open can hold the close back: Escape in every
  # window of the program, the close box again, and at last a signal.
  local tries
  for ((tries = 0; tries < 3 && EXPECTED == 0; tries++)); do
    wait_until 15 program_gone && break
    while read -r id _; do
      [ -n "$id" ] && focus "$id" && xdotool key Escape
    done <<< "$(program_windows)"
    [ -n "$(status_window)" ] && close_box "$(status_window)"
  done
  if program_running && [ $EXPECTED = 0 ]; then
    echo "    (the status window's close box did not end it: SIGTERM)"
    kill -TERM "$PROGRAM_PID"
    EXPECTED=143
  fi
  if ! wait_until 60 program_gone; then
    fail "the session did not end"
    kill -9 "$PROGRAM_PID" 2> /dev/null
    return 1
  fi
  wait "$PROGRAM_PID"
  SESSION_STATUS=$?
}

# The session's files, but for what the person's shell made.
made_files() {
  (cd "$1" && find . -maxdepth 1 -type f ! -name out.txt ! -name err.txt ! -name transcript.txt \
    ! -name data.txt ! -name bad.txt ! -name differences.txt -printf '%f\n' | sort)
}

# The transcript as a replay must write it again: no sources, no screen.
comparable() { grep -v $'^setting\t' "$1" | cut -f1-5; }

replay_and_compare() {
  local replay=$CASE_DIR/replay status f
  mkdir -p "$replay"
  cp "$CASE_DIR/data.txt" "$CASE_DIR/bad.txt" "$replay/"
  (cd "$replay" && timeout 300 "$PROGRAM" --headless --script ../transcript.txt --record steps.txt \
    --transcript transcript.txt > out.txt 2> err.txt)
  status=$?
  [ "$status" = "$SESSION_STATUS" ] ||
    fail "exit status: session $SESSION_STATUS, replay $status: $(head -c 400 "$replay/err.txt")"
  [ "$status" != 3 ] || fail "the replay ended with status 3: $(head -c 400 "$replay/err.txt")"
  diff <(made_files "$CASE_DIR") <(made_files "$replay") > /dev/null ||
    fail "different files: $(diff <(made_files "$CASE_DIR") <(made_files "$replay") | tr '\n' ' ')"
  while read -r f; do
    [ -e "$replay/$f" ] && ! cmp -s "$CASE_DIR/$f" "$replay/$f" && fail "$f differs"
  done < <(made_files "$CASE_DIR")
  diff <(comparable "$CASE_DIR/transcript.txt") <(comparable "$replay/transcript.txt") \
    > "$CASE_DIR/transcript.diff" || fail "the transcripts differ (transcript.diff)"
}

start_display || exit 2
start_wm openbox || exit 2
echo "random-person: ${#SEEDS[@]} sessions on $DISPLAY, $ACTIONS deeds at most each"
RUN=0
EXACT=0
FAILED=()
for seed in "${SEEDS[@]}"; do
  CASE_DIR=$WORK/seed-$seed
  rm -rf "$CASE_DIR"
  mkdir -p "$CASE_DIR/.config" "$CASE_DIR/.run"
  chmod 700 "$CASE_DIR/.run"
  CASE_FAILED=0
  PROGRAM_PID=
  SESSION_STATUS=
  started=$SECONDS
  if play "$seed"; then
    replay_and_compare
  fi
  RUN=$((RUN + 1))
  if [ $CASE_FAILED = 1 ]; then
    FAILED+=("$seed")
    rm -rf "$OUT/seed-$seed"
    cp -r "$CASE_DIR" "$OUT/seed-$seed"
    echo "  FAILED seed $seed (status $SESSION_STATUS, $((SECONDS - started)) s): kept in $OUT/seed-$seed"
  else
    EXACT=$((EXACT + 1))
    echo "  ok seed $seed (status $SESSION_STATUS, $(grep -vc '^#@' "$CASE_DIR/transcript.txt") lines, $((SECONDS - started)) s)"
  fi
  rm -rf "$CASE_DIR"
done
echo "random-person: $RUN sessions, $EXACT replayed exactly${FAILED:+, failing seeds: ${FAILED[*]}}"
[ ${#FAILED[@]} -eq 0 ]
