#!/usr/bin/env bash
# Fault injection over a whole session: every failure of the program's own
# file I/O, memory limits from start-up to a full run, and signals at random
# moments, each in a fresh working folder, each checked against a run
# without faults.
#
#   bash scripts/fault-sweep.sh [options]
#     -e EXE       the program (default build/predprey)
#     -s SHIM      the fault shim (default build/tests/libfault_shim.so)
#     -k STEP      inject at every STEP-th call of a kind (default 1: every
#                  call of every kind); -q picks a step per kind for ~12 runs
#     -q           quick: the bounded sample CI runs (memory: coarse points, and the
#                  band between starting and enough every megabyte)
#     -o KINDS     which sweeps: io,memory,signals,waits (default all)
#     -r SEED      seed of the random moments (default 1)
#
# Injected I/O faults (the N-th open, write, fsync, rename or close of a
# file under the working folder fails with ENOSPC or EIO): every run must
# end with status 2 and say "I/O error on" a file; every output file must
# end with a whole line and be a prefix of the faultless run's (the pictures
# and saved copies whole or absent); no file may be left beside a target,
# and nothing may appear in the folder that the faultless run does not make.
# Memory limits (prlimit --as): no crash; status 0, or 1 with "cannot start"
# or "Out of memory at time" (the loader's own "error while loading shared
# libraries", status 127, below what the libraries need), or 3 where a box
# about a graph's points left the script behind. Signals at random moments
# of a run, and at every kind of wait of the real windows: status 128+N,
# whole lines.
set -uo pipefail
root=$(realpath "$(dirname "$0")/..")
exe=$root/build/predprey
shim=$root/build/tests/libfault_shim.so
step=1
quick=0
only=io,memory,signals,waits
seed=1
while getopts "e:s:k:qo:r:" opt; do
  case $opt in
    e) exe=$(realpath "$OPTARG") ;;
    s) shim=$(realpath "$OPTARG") ;;
    k) step=$OPTARG ;;
    q) quick=1 ;;
    o) only=$OPTARG ;;
    r) seed=$OPTARG ;;
    *) sed -n '2,30p' "$0"; exit 64 ;;
  esac
done
cd "$root"
[ -x "$exe" ] || { echo "no program at $exe" >&2; exit 64; }
RANDOM=$seed
work=$(mktemp -d "${TMPDIR:-/tmp}/predprey-faults-XXXXXX")
xvfb=
trap 'rm -rf "$work"; [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null' EXIT
failures=0
runs=0

# The session: a title, two replications with the trace switched on during
# the first, a graph saved, Quit, and the trace console saved while the
# graphs close (a failed save's error box then takes the default OK, and
# the script fits whether the box comes or not); recorded and transcribed.
cat > "$work/session.txt" <<'SESSION'
ok
continue auto
menu 2
input Fault sweep
menu 3
input 2
no
ok
ok
ok
menu 1
interrupt 40 T
interrupt 200 U
menu 1
at 300 save 1 graph.bmp
ok
ok
ok
menu 2
menu 6
console trace save
file trace-copy.txt
SESSION

fail() {
  echo "FAIL [$1]: $2" >&2
  failures=$((failures + 1))
}

# Runs the session in a fresh folder $1 with the environment given after it.
session() {
  local dir=$1
  shift
  mkdir -p "$dir/home"
  chmod 700 "$dir/home"
  (cd "$dir" && env HOME="$dir/home" XDG_RUNTIME_DIR="$dir/home" XDG_CONFIG_HOME="$dir/home" \
    QT_QPA_PLATFORM=offscreen "$@" "$exe" --headless --script "$work/session.txt" \
    --transcript transcript.txt --record record.txt >"$dir.out" 2>"$dir.err" </dev/null)
  echo $? >"$dir.status"
}

outputs=("\$CON1" "\$CON2" record.txt transcript.txt)
wholes=(graph.bmp trace-copy.txt)

# The files of folder $2 against the faultless run's in $1. With a fourth
# argument "own-transcript" the transcript is only checked for whole lines:
# memory running short brings error boxes the faultless run does not have.
check_files() {
  local ref=$1 dir=$2 what=$3 f size
  for f in "${outputs[@]}"; do
    [ -s "$dir/$f" ] || continue
    [ "$(tail -c 1 "$dir/$f" | od -An -c | tr -d ' ')" = '\n' ] || fail "$what" "$f ends with a torn line"
    [ "$f" = transcript.txt ] && [ "${4:-}" = own-transcript ] && continue
    size=$(stat -c %s "$dir/$f")
    if [ "$f" = transcript.txt ]; then
      # Its closing lines (where the run ended, the files' fingerprints) say
      # how this run ended, which a fault changes: the lines before them are
      # the prefix.
      local closing='^#@ (end|file) '
      cmp -s <(grep -a -v -E "$closing" "$ref/$f" | head -c "$(grep -a -v -E "$closing" "$dir/$f" | wc -c)") \
        <(grep -a -v -E "$closing" "$dir/$f") || fail "$what" "$f is not a prefix of the faultless run's"
    elif [ "$f" = "\$CON1" ]; then
      # The report's header holds the time of day: compared without digits.
      cmp -s <(head -c "$size" "$ref/$f" | tr 0-9 0) <(tr 0-9 0 <"$dir/$f") ||
        fail "$what" "$f is not a prefix of the faultless run's"
    else
      cmp -s <(head -c "$size" "$ref/$f") "$dir/$f" || fail "$what" "$f is not a prefix of the faultless run's"
    fi
  done
  for f in "${wholes[@]}"; do
    [ -e "$dir/$f" ] || continue
    cmp -s "$ref/$f" "$dir/$f" || fail "$what" "$f is there but not whole"
  done
  local left
  left=$(find "$dir" -name '.*.predprey-*' | head -3)
  [ -z "$left" ] || fail "$what" "left beside a target: $left"
  local extra
  extra=$(comm -13 <(cd "$ref" && find . -path ./home -prune -o -print | sort) \
    <(cd "$dir" && find . -path ./home -prune -o -print | grep -v '^./.fault$' | sort))
  [ -z "$extra" ] || fail "$what" "files the faultless run does not make: $extra"
}

ref=$work/ref
session "$ref" env LD_PRELOAD="$shim" FAULT_REPORT="$ref/.fault"
[ "$(cat "$ref.status")" = 0 ] || { echo "the faultless session failed:" >&2; cat "$ref.err" >&2; exit 1; }
rm -f "$ref/.fault.keep"
mv "$ref/.fault" "$work/counts"

if [[ $only == *io* ]]; then
  for kind in open write fsync rename close; do
    total=$(awk -v k="$kind" '$1 == "count" && $2 == k {print $3}' "$work/counts")
    s=$step
    [ "$quick" = 1 ] && s=$(((total + 11) / 12))
    [ "$s" -ge 1 ] || s=1
    kindRuns=0
    kindFailures=$failures
    for ((n = 1; n <= total; n += s)); do
      for errno in 28 5; do
        [ "$quick" = 1 ] && [ "$errno" = 5 ] && [ $((n % 2)) = 1 ] && continue
        d=$work/io-$kind-$n-$errno
        session "$d" env LD_PRELOAD="$shim" FAULT_OP=$kind FAULT_N=$n FAULT_ERRNO=$errno \
          FAULT_REPORT="$d/.fault"
        what="$kind #$n errno $errno: $(grep struck "$d/.fault" 2>/dev/null | cut -d' ' -f3-)"
        status=$(cat "$d.status")
        runs=$((runs + 1))
        kindRuns=$((kindRuns + 1))
        if [ "$status" != 2 ]; then
          # Closing the lock file loses nothing: it is removed right after.
          if ! { [ "$status" = 0 ] && grep -q 'struck close .*\$CON.lock' "$d/.fault"; }; then
            fail "$what" "status $status, not 2: $(head -c 300 "$d.err")"
          fi
        elif ! grep -q -e 'predprey: I/O error on "' -e 'predprey: cannot write in the' "$d.err"; then
          fail "$what" "status 2 without a file named: $(head -c 300 "$d.err")"
        fi
        check_files "$ref" "$d" "$what"
        rm -rf "$d" "$d".*
      done
    done
    echo "io $kind: $total calls in the session, $kindRuns runs, $((failures - kindFailures)) failures"
  done
fi

# One run under a memory limit of $1 KB; its status in $mstatus.
memory_run() {
  local kb=$1 d=$work/mem-$1 status what
  what="memory $(awk -v k="$1" 'BEGIN {printf "%.2f", k / 1024}') MB"
  session "$d" prlimit --as=$((kb * 1024))
  status=$(cat "$d.status")
  runs=$((runs + 1))
  case $status in
    0) ;;
    1) grep -q -e 'cannot start' -e 'Out of memory at time' "$d.err" ||
      fail "$what" "status 1 without the out-of-memory message: $(head -c 300 "$d.err")" ;;
    # A graph that found no room for its points says so in a box and the run
    # goes on: the script, written for a run without it, then does not fit
    # (as it says), which is the scripted user's rule for a box it did not
    # expect.
    3) grep -q 'does not fit the wait: message-box "Error" (Out of memory' "$d.err" ||
      fail "$what" "status 3: $(head -c 300 "$d.err")" ;;
    # Too little for the system's loader to map the libraries: it says so
    # itself, before the program runs at all.
    127) grep -q 'error while loading shared libraries' "$d.err" ||
      fail "$what" "status 127: $(head -c 300 "$d.err")" ;;
    *) fail "$what" "status $status: $(head -c 300 "$d.err")" ;;
  esac
  # A graph short of its points draws a picture of the points it has.
  grep -q 'Out of memory while storing the points' "$d.err" && rm -f "$d/graph.bmp"
  [ "$status" -lt 128 ] && check_files "$ref" "$d" "$what" own-transcript
  rm -rf "$d" "$d".*
  mstatus=$status
}

if [[ $only == *memory* ]]; then
  memFailures=$failures
  memRuns=0
  # Coarse from start-up to a full run, then finely through the band where
  # start-up and the run's allocations meet: from the lowest limit the
  # system's loader starts the program in, up to a little past the first
  # limit that is enough. There the libraries underneath (the text layout,
  # the fonts) find their allocations failing in the middle of their work,
  # and the program must end with its message, never crash. The bounded
  # sample goes through the band every megabyte, the long sweep every
  # quarter megabyte.
  first=40
  last=400
  s=4
  [ "$quick" = 1 ] && s=30
  enough=
  loads=
  below=
  for ((mb = first; mb <= last; mb += s)); do
    memory_run $((mb * 1024))
    memRuns=$((memRuns + 1))
    echo "memory $mb MB: status $mstatus"
    [ -z "$loads" ] && [ "$mstatus" != 127 ] && loads=$mb
    [ -z "$loads" ] && below=$mb
    [ -z "$enough" ] && [ "$mstatus" = 0 ] && enough=$mb
  done
  if [ -n "$loads" ] && [ -n "$enough" ]; then
    # The lowest megabyte the loader starts in, by halving.
    lo=${below:-$((first - 1))}
    hi=$loads
    while [ $((hi - lo)) -gt 1 ]; do
      mid=$(((lo + hi) / 2))
      memory_run $((mid * 1024))
      memRuns=$((memRuns + 1))
      if [ "$mstatus" = 127 ]; then lo=$mid; else hi=$mid; fi
    done
    fine=256
    [ "$quick" = 1 ] && fine=1024
    bandRuns=0
    bandFailures=$failures
    declare -A bandStatus=()
    for ((kb = hi * 1024; kb < (enough + 4) * 1024; kb += fine)); do
      memory_run "$kb"
      memRuns=$((memRuns + 1))
      bandRuns=$((bandRuns + 1))
      bandStatus[$mstatus]=$((${bandStatus[$mstatus]:-0} + 1))
    done
    counts=
    for st in $(printf '%s\n' "${!bandStatus[@]}" | sort -n); do
      counts+=" status $st: ${bandStatus[$st]};"
    done
    echo "memory band from $hi to $((enough + 4)) MB every $fine KB: $bandRuns runs;$counts" \
      "$((failures - bandFailures)) failures"
  fi
  echo "memory: $memRuns limits from $first to $last MB, $((failures - memFailures)) failures"
fi

if [[ $only == *signals* ]]; then
  sigRuns=0
  sigFailures=$failures
  count=60
  [ "$quick" = 1 ] && count=8
  signals=(1 2 3 15 25)
  for ((i = 0; i < count; i++)); do
    sig=${signals[$((RANDOM % 5))]}
    delay=$(printf '0.%03d' $((RANDOM % 1000)))
    d=$work/sig-$i
    mkdir -p "$d/home"
    chmod 700 "$d/home"
    (cd "$d" && exec env HOME="$d/home" XDG_RUNTIME_DIR="$d/home" QT_QPA_PLATFORM=offscreen \
      "$exe" --headless --script "$work/session.txt" --transcript transcript.txt \
      --record record.txt >"$d.out" 2>"$d.err" </dev/null) &
    pid=$!
    sleep "$delay"
    kill -"$sig" "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    sigRuns=$((sigRuns + 1))
    runs=$((runs + 1))
    what="signal $sig after ${delay}s"
    # The transcript may name the signal (with the checkpoint of where the
    # run saw it), where the faultless run went on.
    if [ -f "$d/transcript.txt" ]; then
      awk 'skip && /^#@ event /{skip=0; next} {skip=0}
           /^deed\t.* signal [0-9]*\t/{skip=1; next} {print}' "$d/transcript.txt" >"$d/transcript.kept"
      mv "$d/transcript.kept" "$d/transcript.txt"
    fi
    [ "$status" = $((128 + sig)) ] || [ "$status" = 0 ] ||
      fail "$what" "status $status: $(head -c 300 "$d.err")"
    check_files "$ref" "$d" "$what"
    rm -rf "$d" "$d".*
  done
  echo "signals: $sigRuns runs at random moments, $((failures - sigFailures)) failures"
fi

xvfb=
if [[ $only == *waits* ]] && command -v Xvfb >/dev/null; then
  # The real windows on a virtual display (FAULT_SWEEP_DISPLAY, default :139),
  # where a script that runs out leaves the program waiting for a person.
  display=${FAULT_SWEEP_DISPLAY:-:139}
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  kill -0 "$xvfb" 2>/dev/null || { echo "waits: no virtual display on $display, left out"; xvfb=; }
elif [[ $only == *waits* ]]; then
  echo "waits: no Xvfb, left out"
fi

if [ -n "$xvfb" ]; then
  waitFailures=$failures
  declare -A waits=(
    [status-ok]="ok"
    [popup-menu]="ok
menu 2"
    [input-box]="ok
menu 1"
    [message-box]="ok
menu 1
input abc"
    [running-options]="continue auto
menu 1
ok
ok
ok
interrupt 30 T"
    [graphics-dialog]="ok
menu 4"
    [save-dialog]="continue auto
menu 1
ok
ok
ok
menu 5
console trace save"
  )
  i=0
  for kind in "${!waits[@]}"; do
    sig=$([ $((i % 2)) = 0 ] && echo 15 || echo 2)
    i=$((i + 1))
    d=$work/wait-$kind
    mkdir -p "$d/home"
    chmod 700 "$d/home"
    printf '%s\n' "${waits[$kind]}" >"$d.script"
    (cd "$d" && exec env HOME="$d/home" XDG_RUNTIME_DIR="$d/home" DISPLAY="$display" \
      QT_QPA_PLATFORM=xcb "$exe" --script "$d.script" --transcript transcript.txt \
      >"$d.out" 2>"$d.err" </dev/null) &
    pid=$!
    sleep 2
    kill -"$sig" "$pid" 2>/dev/null
    for ((t = 0; t < 100; t++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      kill -9 "$pid"
      fail "wait $kind" "deaf to signal $sig"
    fi
    wait "$pid"
    status=$?
    runs=$((runs + 1))
    [ "$status" = $((128 + sig)) ] || fail "wait $kind" "status $status after signal $sig: $(head -c 300 "$d.err")"
    rm -rf "$d" "$d".*
  done
  echo "waits: ${#waits[@]} kinds of wait, $((failures - waitFailures)) failures"
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
fi

echo "fault sweep: $runs runs, $failures failures"
[ "$failures" = 0 ]
