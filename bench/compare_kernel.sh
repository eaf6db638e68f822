#!/usr/bin/env bash
# The simulation kernel beside an adaptive stepper of a numerical library in
# C (GSL's rkf45 under its standard step control, peers/gsl_rkf45.c), and the
# accuracy of both against an independent fine-step solution
# (peers/reference_solution.txt: GSL's rk8pd at 1e-12, made by
# peers/reference_solution.c).
#
#   - CPU per event, whole processes interleaved (bench/interleave.py): a
#     headless session with 1,000,000 days of additional time less the same
#     session with 0 days (8,000,000 events), against GSL's rkf45 at the fixed
#     step 0.125 (`--fixed`, 5,200 steps an integration) run 1001 times less
#     run once (5,200,000 steps): our cost of an event over GSL's of a step
#   - in-process: our KernelBench (the whole basic experiment, no drawing)
#     and one GSL integration of 0..650 (median of 10000)
#   - accuracy: the largest relative error of RABBITS and FOXES at
#     t = 0, 50, ..., 650: ours from a `--record` run, GSL's at 650
#
# Usage: bash bench/compare_kernel.sh        Env: BUILD_DIR, BENCH_TMP, ROUNDS (default 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_packages gcc libgsl-dev
bench_build predprey KernelBench
tmp=$(bench_tmp)

gcc -O2 -Wall -o "$tmp/gsl_rkf45" "$PEERS/gsl_rkf45.c" -lgsl -lgslcblas -lm
mkdir -p "$tmp/kernel"
session() {
  printf 'continue auto\nmenu 1\nok\nok\nok\nmenu 1\nmenu 2\nmenu 5\ninput %s\nmenu 2\nmenu 6\n' \
    "$1" > "$2"
}
session 0 "$tmp/kernel/short.txt"
session 1000000 "$tmp/kernel/long.txt"
echo "== CPU per event (ours) over CPU per fixed step (GSL rkf45), interleaved"
(cd "$tmp/kernel" && "$PY" "$BENCH_DIR/interleave.py" --rounds "${ROUNDS:-5}" --warmup 1 \
  --ratio 'per_event=(long - short) / 8e6 : (gsl_1001 - gsl_1) / 5200000' \
  "short=$BUILD/predprey --headless --script short.txt" \
  "long=$BUILD/predprey --headless --script long.txt" \
  "gsl_1=$tmp/gsl_rkf45 1 --fixed 0.125" \
  "gsl_1001=$tmp/gsl_rkf45 1001 --fixed 0.125")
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
