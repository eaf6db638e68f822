# Helpers for driving the real program on Xvfb with a window manager and
# real input events (xdotool), sourced by scripts/desktop-test.sh and
# scripts/guide-screenshots.sh. The sourcing script sets WORK (a scratch
# folder), PROGRAM (the program to run), CASE_DIR (the folder a program
# starts in by default) and a function fail MESSAGE.

# Ends what the sourcing script started and is still running (its own jobs
# only, so that no process id reused by someone else is ever signalled), and
# removes WORK. Each script makes it its EXIT trap.
end_own_jobs() {
  local live
  live=$(jobs -p)
  [ -n "$live" ] && kill $live 2> /dev/null && sleep 0.3
  live=$(jobs -p)
  [ -n "$live" ] && kill -9 $live 2> /dev/null
  wait 2> /dev/null
  rm -rf "$WORK"
}

# --- display and window manager ---------------------------------------------

# The displays to use: DESKTOP_TEST_DISPLAYS="90-99" (the default) or one
# number. The first one not in use is taken.
free_display() {
  local range=${DESKTOP_TEST_DISPLAYS:-90-99} first last n
  first=${range%-*}
  last=${range#*-}
  for ((n = first; n <= last; n++)); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return 0; }
  done
  return 1
}

# Polls a command until it succeeds: wait_until SECONDS COMMAND...
wait_until() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.05
  done
}

start_display() {
  local n
  if n=$(free_display); then
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset > "$WORK/xvfb.log" 2>&1 &
  else
    # All taken: let the server pick a number of its own.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$WORK/display" \
      > "$WORK/xvfb.log" 2>&1 &
    wait_until 10 test -s "$WORK/display" || { echo "desktop-test: Xvfb did not start"; return 1; }
    n=$(head -1 "$WORK/display")
  fi
  XVFB_PID=$!
  export DISPLAY=":$n"
  wait_until 10 xdpyinfo_ok || { echo "desktop-test: Xvfb did not start on :$n"; return 1; }
}

xdpyinfo_ok() { xprop -root _NET_DUMMY > /dev/null 2>&1; }

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; }

start_wm() {
  WM=$1
  mkdir -p "$WORK/wmhome"
  case $WM in
    openbox) HOME=$WORK/wmhome openbox > "$WORK/wm.log" 2>&1 & ;;
    fluxbox)
      # No wallpaper: fluxbox's setter pops up an error window without one.
      mkdir -p "$WORK/wmhome/.fluxbox"
      printf 'session.screen0.rootCommand:\nsession.styleOverlay: %s\n' \
        "$WORK/wmhome/.fluxbox/overlay" > "$WORK/wmhome/.fluxbox/init"
      echo "background: none" > "$WORK/wmhome/.fluxbox/overlay"
      HOME=$WORK/wmhome fluxbox > "$WORK/wm.log" 2>&1 &
      ;;
    xfwm4)
      # Xfce's window manager on its own, with its default theme; it reads
      # its settings over the session bus.
      start_session_bus
      HOME=$WORK/wmhome xfwm4 --replace --compositor=off > "$WORK/wm.log" 2>&1 &
      ;;
    metacity)
      start_session_bus
      HOME=$WORK/wmhome metacity --replace --sm-disable > "$WORK/wm.log" 2>&1 &
      ;;
    mutter)
      # GNOME's window manager in X11 mode: a compositing manager, which
      # shows each window from its own off-screen picture.
      start_session_bus
      HOME=$WORK/wmhome mutter --x11 --replace --sm-disable > "$WORK/wm.log" 2>&1 &
      ;;
    kwin_x11)
      # KDE's window manager on X11 (a compositing manager).
      start_session_bus
      HOME=$WORK/wmhome kwin_x11 --replace > "$WORK/wm.log" 2>&1 &
      ;;
    i3)
      # The tiling window manager with no configuration beyond a font: what
      # floats is what the windows ask for themselves.
      mkdir -p "$WORK/wmhome/.config/i3"
      printf '# i3 config file (v4)\nfont pango:DejaVu Sans 8\n' > "$WORK/wmhome/.config/i3/config"
      HOME=$WORK/wmhome i3 -c "$WORK/wmhome/.config/i3/config" > "$WORK/wm.log" 2>&1 &
      ;;
  esac
  WM_PID=$!
  wait_until 10 wm_running || { echo "desktop-test: $WM did not start"; return 1; }
}

# A session bus of our own for the window managers that want one (their
# settings services start on it and end with it); no accessibility bus.
start_session_bus() {
  BUS_PID=
  dbus-daemon --session --nofork --print-address=3 3> "$WORK/bus" > "$WORK/bus.log" 2>&1 &
  BUS_PID=$!
  wait_until 10 test -s "$WORK/bus" || { echo "desktop-test: no session bus"; return 1; }
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$WORK/bus")
  export DBUS_SESSION_BUS_ADDRESS NO_AT_BRIDGE=1
}

stop_wm() {
  kill "$WM_PID" 2> /dev/null
  # fluxbox now and then ignores the request to end.
  wait_until 5 eval '! kill -0 "$WM_PID" 2> /dev/null' || kill -9 "$WM_PID" 2> /dev/null
  wait "$WM_PID" 2> /dev/null
  if [ -n "${BUS_PID:-}" ]; then
    kill "$BUS_PID" 2> /dev/null
    wait "$BUS_PID" 2> /dev/null
    BUS_PID=
    unset DBUS_SESSION_BUS_ADDRESS
  fi
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2> /dev/null
}

# --- the program --------------------------------------------------------------

# Starts the program in the case's folder: start_program [ARG...] (stdout and
# stderr go to out.txt and err.txt; the transcript to transcript.txt).
start_program() { start_program_in "$CASE_DIR" "$@"; }

# The same in another folder (one program per folder): start_program_in DIR [ARG...]
start_program_in() {
  PROGRAM_DIR=$1
  shift
  (cd "$PROGRAM_DIR" && HOME=$CASE_DIR XDG_CONFIG_HOME=$CASE_DIR/.config \
    XDG_RUNTIME_DIR=$CASE_DIR/.run exec "$PROGRAM" --transcript transcript.txt "$@" \
    > out.txt 2> err.txt) &
  PROGRAM_PID=$!
}

program_running() { kill -0 "$PROGRAM_PID" 2> /dev/null; }
program_gone() { ! program_running; }

# Waits for the program to end and checks its status: expect_exit SECONDS STATUS
expect_exit() {
  if ! wait_until "$1" program_gone; then
    fail "the program did not end within $1 s"
    return 1
  fi
  wait "$PROGRAM_PID"
  local status=$?
  [ "$status" = "$2" ] || { fail "exit status $status, expected $2 ($(head -c 300 "$PROGRAM_DIR/err.txt"))"; return 1; }
}

# The program's windows that the window manager manages (shown), whose title
# is NAME (a regular expression; trailing blanks of the title ignored).
windows_named() {
  local id props name
  for id in $(xprop -root _NET_CLIENT_LIST 2> /dev/null | sed -n 's/.*# //p' | tr -d ,); do
    props=$(xprop -id "$id" _NET_WM_PID _NET_WM_NAME 2> /dev/null)
    grep -q "^_NET_WM_PID(CARDINAL) = $PROGRAM_PID\$" <<< "$props" || continue
    name=$(sed -n 's/^_NET_WM_NAME[^=]*= "\(.*\)"$/\1/p' <<< "$props")
    [[ $name =~ ^$1\ *$ ]] && echo "$id"
  done
}
window_named() { windows_named "$1" | head -1; }
count_named() { windows_named "$1" | wc -l; }
has_window() { [ -n "$(window_named "$1")" ]; }
lacks_window() { [ -z "$(window_named "$1")" ]; }
count_is() { [ "$(count_named "$1")" -eq "$2" ]; }

# An open popup menu of the program (override-redirect, no title).
popup_menu() {
  local id info
  for id in $(xwininfo -root -children 2> /dev/null | awk '/^ +0x/{print $1}'); do
    xprop -id "$id" _NET_WM_PID 2> /dev/null | grep -q "= $PROGRAM_PID\$" || continue
    info=$(xwininfo -id "$id" 2> /dev/null)
    grep -q IsViewable <<< "$info" && grep -q "Override Redirect State: yes" <<< "$info" &&
      { echo "$id"; return 0; }
  done
  return 1
}
menu_open() { popup_menu > /dev/null; }
menu_closed() { ! menu_open; }

# Client area of a window: "x y width height" on the screen.
client_of() {
  # Without a window id xwininfo waits for a click to choose one: never ask.
  [ -n "$1" ] || { echo "window id missing" >&2; return 1; }
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# Outer frame of a window (client plus the extents the window manager set).
frame_of() {
  local x y w h l r t b
  read -r x y w h <<< "$(client_of "$1")"
  read -r l r t b <<< "$(xprop -id "$1" _NET_FRAME_EXTENTS 2> /dev/null | sed -n 's/.*= //p' | tr -d ,)"
  echo $((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))
}

# Clicks at a point of a window's client area, with the real pointer. (The
# server takes the motion before the click; --sync would wait for a motion
# that never comes when the pointer is already there.)
click_in() {
  local x y w h geometry
  geometry=$(client_of "$1") || return 1
  read -r x y w h <<< "$geometry"
  xdotool mousemove $((x + $2)) $((y + $3)) click 1
}

# The status window's controls, client coordinates of their centres.
OK_AT="344 20"
INTERRUPT_AT="640 20"
status_window() { window_named predprey; }

# The top-level window (the window manager's frame, or the window itself
# where it has none) that holds a window: toplevel_of WINDOW
toplevel_of() {
  local w=$(($1)) parent root
  root=$(($(xwininfo -root | awk '/Window id:/{print $4}')))
  while :; do
    parent=$(xwininfo -tree -id "$w" 2> /dev/null | awk '/Parent window id:/{print $4}')
    [ -z "$parent" ] && break
    [ "$((parent))" = "$root" ] && break
    w=$((parent))
  done
  echo "$w"
}

# The top-level window the pointer finds at a point of a window's client
# area (what a click there reaches): window_under WINDOW X Y
window_under() {
  local x y w h WINDOW=
  read -r x y w h <<< "$(client_of "$1")"
  xdotool mousemove $((x + $2)) $((y + $3))
  sleep 0.05
  eval "$(xdotool getmouselocation --shell 2> /dev/null)"
  toplevel_of "${WINDOW:-0}"
}

# Whether the control at a point of WINDOW is uncovered, the window under
# the pointer at it being WINDOW's own: owns_point WINDOW X Y WHAT (WHAT
# names the control in the failure)
owns_point() {
  local under
  under=$(window_under "$1" "$2" "$3")
  [ "$under" = "$(toplevel_of "$1")" ] && return 0
  fail "$4: the pointer at its centre is over $(printf 0x%x "$under") ($(xwininfo -id "$under" 2> /dev/null | sed -n 's/.*Window id: [^ ]* //p')), not the window $1 owning it"
  return 1
}

# The window with the keyboard focus is WINDOW: has_focus WINDOW
has_focus() { [ "$(($(xdotool getwindowfocus 2> /dev/null || echo 0)))" = "$(($1))" ]; }

transcript_has() { grep -q -- "$1" "$CASE_DIR/transcript.txt" 2> /dev/null; }

# Presses a key in a window of the program: focus_key WINDOW KEY
focus_key() {
  xdotool windowactivate --sync "$1" 2> /dev/null || xdotool windowfocus --sync "$1"
  xdotool key --clearmodifiers "$2"
}

close_box() { wmctrl -i -c "$1"; }
