#!/usr/bin/env bash
# The whole batch program beside what a Python user would run: `predprey
# --batch` (the basic experiment to 650 with both graphs drawn at every step,
# then both pictures written as BMP and PNG) and peers/scipy_plot.py (scipy's
# RK45 and matplotlib writing the same two plots), timed alternately in one
# hyperfine run.
#
# Usage: bash bench/compare_program.sh        Env: BUILD_DIR, BENCH_TMP, RUNS (default 8)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_packages hyperfine python3-scipy python3-numpy python3-matplotlib
bench_build predprey
tmp=$(bench_tmp)
cd "$tmp"
hyperfine -N --warmup 1 -r "${RUNS:-8}" --export-json "$tmp/program.json" \
  "$BUILD/predprey --batch $tmp/pics" \
  "$PY $PEERS/scipy_plot.py $tmp/plots"
"$PY" - "$tmp/program.json" <<'PY'
import json, sys
ours, peer = json.load(open(sys.argv[1]))["results"]
ratio = peer["mean"] / ours["mean"]
print(f"predprey --batch is {ratio:.1f} times faster than scipy_plot.py "
      f"(target: at least 7): {'met' if ratio >= 7 else 'NOT met'}")
PY
