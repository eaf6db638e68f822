#!/usr/bin/env bash
# The whole batch program beside what a Python user would run: `predprey
# --batch` (the basic experiment to 650 with both graphs drawn at every step,
# then both pictures written as BMP and PNG) and peers/scipy_plot.py (scipy's
# RK45 and matplotlib writing the same two plots), interleaved round by round
# (bench/interleave.py): how many times the peer's CPU and wall time ours is.
#
# Usage: bash bench/compare_program.sh        Env: BUILD_DIR, BENCH_TMP, ROUNDS (default 7)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_packages python3-scipy python3-numpy python3-matplotlib
bench_build predprey
tmp=$(bench_tmp)
cd "$tmp"
"$PY" "$BENCH_DIR/interleave.py" --rounds "${ROUNDS:-7}" --warmup 1 --json "$tmp/program.json" \
  "predprey=$BUILD/predprey --batch $tmp/pics" \
  "scipy=$PY $PEERS/scipy_plot.py $tmp/plots"
"$PY" - "$tmp/program.json" <<'PY'
import json, statistics, sys
ratio = json.load(open(sys.argv[1]))["ratios"][0]
cpu = statistics.median(ratio["cpu"])
print(f"predprey --batch is {cpu:.1f} times faster (CPU, median) than scipy_plot.py "
      f"(goal: at least 15): {'met' if cpu >= 15 else 'NOT met'}")
PY
