#!/usr/bin/env bash
# The graphics dialog's grid driven by a person's input on a real X server
# with a window manager: Xvfb, openbox, xdotool. The scripted user opens a
# data file of 14 dependent variables and presses Accept; then, as a person,
# xdotool clicks the Line cell of row 1, types 5 and presses Enter once. One
# Enter must bring the error box "Line with must be 1..4" at once; Enter on
# the box closes it and the cell shows 1 again.
#
# Usage: bash tests/xdotool/grid-enter.sh [PREDPREY] [DISPLAY_NUMBER] [OUTDIR]
#        (defaults: build/predprey, 80, a new temporary folder)
#        WM=fluxbox for another window manager (default openbox)
# Leaves screenshots in OUTDIR: grid.png (the dialog after Accept, all 14
# rows), error.png (the error box after one Enter), reset.png (after OK).
# Exit status 0 when every check passed.
set -euo pipefail
cd "$(dirname "$0")/../.."
exe=$(realpath "${1:-build/predprey}")
num=${2:-80}
out=${3:-$(mktemp -d /tmp/grid-enter.XXXXXX)}
mkdir -p "$out"
export DISPLAY=":$num"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp > "$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
${WM:-openbox} > "$out/wm.log" 2>&1 &
pids+=($!)
sleep 1

# TIME and 14 variables whose ranges need every digit the grid shows.
{
  echo TIME
  for v in A B C D E F G H I J K L M N; do echo "$v"; done
  echo "#"
  echo "0 1007.41234567 -0.000123456789012 123456789012345 1e-100 5 6 7 8 9 10 11 12 13 14"
  echo "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"
  echo "2 2 3 4 5 6 7 8 9 10 11 12 13 14 15"
} > "$out/data.txt"
cat > "$out/script.txt" <<SCRIPT
ok
menu 4
file $out/data.txt
dialog select A B C D E F G H I J K L M N
dialog add
dialog accept
SCRIPT

cd "$out"
HOME="$out" XDG_CONFIG_HOME="$out" "$exe" --script script.txt --transcript transcript.txt \
  > stdout.txt 2> stderr.txt &
pids+=($!)

wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local limit=$1; shift
  for _ in $(seq $((limit * 10))); do "$@" > /dev/null 2>&1 && return 0; sleep 0.1; done
  echo "timed out waiting for: $*" >&2
  return 1
}
wait_for 20 grep -q "dialog accept" transcript.txt
sleep 1
dialog=$(xdotool search --name '^Graphics dialog$' | head -1)
import -window root grid.png

# The Line cell of row 1: the grid's left at 336 and top at 8 in the dialog,
# a one-pixel frame, a 17-pixel header row, then rows of 16 pixels and a
# grid line; columns of 66, 66 and 37 pixels with a line after each.
xdotool mousemove --window "$dialog" 490 34 click 1
sleep 0.3
xdotool type --delay 50 5
xdotool key Return
wait_for 5 xdotool search --name '^Error$'
sleep 0.5
import -window root error.png
xdotool key Return
wait_for 5 grep -q "Line with must be 1..4" transcript.txt
sleep 0.5
import -window root reset.png

line=$(grep "Line with must be 1..4" transcript.txt)
echo "transcript: $line"
case "$line" in
  *$'\tok\tperson') echo "PASS: one Enter brought the error box; a person's OK closed it" ;;
  *) echo "FAIL: unexpected transcript line"; exit 1 ;;
esac
echo "screenshots in $out"
