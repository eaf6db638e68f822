#!/usr/bin/env bash
# A data file drawn as one graph through the graphics dialog, headless, beside
# what a Python user would run instead (peers/plot_datafile.py: pandas reads
# the file, matplotlib draws the first column against the next two and saves
# the picture), whole processes interleaved round by round
# (bench/interleave.py): CPU and wall time, peak memory (largest resident set).
#
# Ours: TIME against RABBITS and FOXES, Accept, Apply, Finish (every row
# plotted), the closing redraw saved as a BMP picture, Quit.
#
# Usage: bash bench/compare_datafile_graph.sh [ROWS...]   (default 1000000)
# Env:   BUILD_DIR (default build), BENCH_TMP, ROUNDS (default 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
[ $# -eq 0 ] && set -- 1000000
rounds=${ROUNDS:-5}

bench_packages python3-pandas python3-matplotlib python3-numpy
bench_build predprey
tmp=$(bench_tmp)

for rows in "$@"; do
  data=$(bench_datafile "$rows")
  cat "$data" > /dev/null  # into the page cache for both
  work="$tmp/graph_$rows"
  mkdir -p "$work"
  cat > "$work/draw.txt" <<EOF
ok
menu 4
file $data
dialog select RABBITS FOXES
dialog add
dialog accept
dialog apply
dialog finish
ok
save 1 $work/ours.bmp
ok
menu 6
EOF
  echo "== $rows rows, $(du -m "$data" | cut -f1) MB: one graph of 2 curves"
  cd "$work"
  # Fewer rounds for files that take long.
  r=$rounds
  [ "$rows" -gt 2000000 ] && r=$(( rounds < 3 ? rounds : 3 ))
  "$PY" "$BENCH_DIR/interleave.py" --rounds "$r" --warmup 1 --json "$work/runs.json" \
    "predprey=$BUILD/predprey --headless --script $work/draw.txt" \
    "pandas_matplotlib=$PY $PEERS/plot_datafile.py $data $work/peer.png"
  "$PY" - "$work/runs.json" "$rows" <<'PY'
import json, statistics, sys
runs = json.load(open(sys.argv[1]))
rows = int(sys.argv[2])
ours, peer = runs["programs"]
speed = statistics.median(runs["ratios"][0]["cpu"])
peak = max(s["peak_mb"] for s in ours["samples"])
peer_peak = statistics.median(s["peak_mb"] for s in peer["samples"])
print(f"predprey is {speed:.2f} times faster (CPU, median of the rounds' ratios) than "
      f"pandas + matplotlib; its peak memory at most {peak:.0f} MB, the peer's {peer_peak:.0f} MB")
if rows == 1_000_000:
    print(f"goal 1,000,000 rows: under 100 MB: {'met' if peak < 100 else 'NOT met'}")
if rows == 10_000_000:
    print(f"goal 10,000,000 rows: at least 4 times faster: {'met' if speed >= 4 else 'NOT met'}; "
          f"at most 300 MB: {'met' if peak <= 300 else 'NOT met'}")
PY
  cd - > /dev/null
done
