#!/usr/bin/env bash
# The simulation kernel beside an adaptive stepper of a numerical library in
# C (GSL's rkf45 under its standard step control, peers/gsl_rkf45.c), and the
# accuracy of both against an independent fine-step solution
# (peers/reference_solution.txt: GSL's rk8pd at 1e-12, made by
# peers/reference_solution.c).
#
#   - time: our KernelBench (the whole basic experiment, no drawing) and one
#     GSL integration of 0..650 (median of 10000)
#   - accuracy: the largest relative error of RABBITS and FOXES at
#     t = 0, 50, ..., 650: ours from a `--record` run, GSL's at 650
#
# Usage: bash bench/compare_kernel.sh        Env: BUILD_DIR, BENCH_TMP
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_packages gcc libgsl-dev
bench_build predprey KernelBench
tmp=$(bench_tmp)

gcc -O2 -Wall -o "$tmp/gsl_rkf45" "$PEERS/gsl_rkf45.c" -lgsl -lgslcblas -lm
echo "== GSL rkf45, adaptive, one integration 0..650 (median of 10000)"
"$tmp/gsl_rkf45" 10000 --oracle "$PEERS/reference_solution.txt" | tee "$tmp/gsl.txt"
echo "== ours: KernelBench (median of 5)"
"$BUILD/bench/KernelBench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_filter='BM_BasicExperimentWithoutDrawing|BM_IntegratorStep'

echo "== accuracy against the reference solution"
rm -rf "$tmp/kernel" && mkdir -p "$tmp/kernel" && cd "$tmp/kernel"
"$BUILD/predprey" --batch pics --record record.txt > /dev/null
"$PY" - record.txt "$PEERS/reference_solution.txt" "$tmp/gsl.txt" <<'PY'
import re, sys
record, oracle, gsl = sys.argv[1:]
ref = {}
for line in open(oracle):
    if not line.startswith("#"):
        t, r, f = map(float, line.split())
        ref[t] = (r, f)
lines = open(record).read().split("\n")
data = lines[next(i for i, l in enumerate(lines) if l.startswith("#")) + 1:]
ours = {}
for line in data:
    if line.strip():
        t, r, f = map(float, line.split())
        if t in ref:
            ours[t] = (r, f)
ours.setdefault(0.0, (1000.0, 750.0))  # the start, which the record does not repeat
missing = sorted(set(ref) - set(ours))
if missing:
    sys.exit(f"the record has no row at t = {missing}")
worst = max(abs(ours[t][i] - ref[t][i]) / abs(ref[t][i]) for t in ref for i in (0, 1))
m = re.search(r"max relative error[^:]*:\s*([0-9.eE+-]+)", open(gsl).read())
print(f"ours: largest relative error at t = 0, 50, ..., 650: {worst:.2e}")
print(f"GSL rkf45 adaptive, at t = 650: {m.group(1) if m else '(see above)'}")
PY
