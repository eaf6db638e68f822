#!/usr/bin/env bash
# Measures the data file reader's scan beside what a user would otherwise
# run, in one run on the same file (figures swing between runs on a shared
# machine; ratios taken in one run are what to compare):
#   - our scan (bench/DataFileReaderBench, BM_Scan: open, names, ranges, rows)
#   - numpy.loadtxt and pandas.read_csv (peers/read_datafile.py)
#   - a bare mmap + std::from_chars pass (peers/scan_limit_fromchars.cpp)
# and, as whole processes interleaved round by round (bench/interleave.py),
# one scan of ours against one pandas.read_csv of the peer, each less a
# process that starts the same way and reads nothing (Python with numpy and
# pandas imported; the benchmark program running no benchmark).
#
# Usage: bash bench/compare_reader.sh [ROWS]      (default 1000000)
# Env:   BUILD_DIR (default build), BENCH_TMP (default BUILD_DIR/bench-runs),
#        ROUNDS (default 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
rows=${1:-1000000}

bench_packages python3-numpy python3-pandas g++
bench_build DataFileReaderBench
tmp=$(bench_tmp)
g++ -O2 -std=c++17 -o "$tmp/scan_limit_fromchars" "$PEERS/scan_limit_fromchars.cpp"

data=$(bench_datafile "$rows")
cat "$data" > /dev/null  # into the page cache for everybody

echo "== one read each, whole processes interleaved: pandas.read_csv / our scan, start-up taken off"
(cd "$PEERS" && "$PY" "$BENCH_DIR/interleave.py" --rounds "${ROUNDS:-5}" --warmup 1 \
  --ratio 'read=(pandas_read - pandas_start) : (ours_scan - ours_start)' \
  "ours_start=env TARVEN_DATAFILE=$data $BUILD/bench/DataFileReaderBench --benchmark_filter=^\$" \
  "ours_scan=env TARVEN_DATAFILE=$data $BUILD/bench/DataFileReaderBench --benchmark_filter=BM_Scan\$ --benchmark_min_time=0" \
  "pandas_start=$PY -c 'import read_datafile'" \
  "pandas_read=$PY -c 'import read_datafile; read_datafile.with_pandas_regex_sep(\"$data\")'")
echo "== our scan (median of 5 repetitions)"
TARVEN_DATAFILE="$data" "$BUILD/bench/DataFileReaderBench" --benchmark_filter='BM_Scan$' \
  --benchmark_repetitions=5 --benchmark_format=json > "$tmp/ours.json"
echo "== Python readers"
"$PY" "$PEERS/read_datafile.py" "$data" | tee "$tmp/python.txt"
echo "== bare std::from_chars pass"
"$tmp/scan_limit_fromchars" "$data" | tee "$tmp/fromchars.txt"

"$PY" - "$data" "$tmp/ours.json" "$tmp/python.txt" "$tmp/fromchars.txt" <<'PY'
import json, os, re, sys
data, ours_json, python_txt, fromchars_txt = sys.argv[1:]
mb = os.path.getsize(data) / 1e6
runs = json.load(open(ours_json))["benchmarks"]
median = [b for b in runs if b.get("aggregate_name") == "median"][0]
ours = median["real_time"] / 1e3  # ms -> s
py = {}
for line in open(python_txt):
    m = re.match(r"(.+?)\s+([0-9.]+) s\s", line)
    if m:
        py[m.group(1).strip()] = float(m.group(2))
fc = float(re.search(r"passes: ([0-9.]+) s", open(fromchars_txt).read()).group(1))
print()
print(f"file {mb:.2f} MB")
print(f"{'reader':36s} {'seconds':>8s} {'MB/s':>8s}  ours is ... times faster")
print(f"{'ours (scan)':36s} {ours:8.4f} {mb/ours:8.1f}")
for name, t in py.items():
    print(f"{name:36s} {t:8.4f} {mb/t:8.1f}  {t/ours:6.2f}")
print(f"{'mmap + std::from_chars':36s} {fc:8.4f} {mb/fc:8.1f}  {fc/ours:6.2f}")
pandas = [t for n, t in py.items() if n.startswith("pandas")]
ok_pandas = all(t / ours >= 5 for t in pandas)
ok_fc = fc / ours >= 0.5
print()
print(f"target: at least 5 times faster than pandas.read_csv: {'met' if ok_pandas else 'NOT met'} "
      f"({min(t/ours for t in pandas):.2f})")
print(f"target: at least half the speed of the bare from_chars pass: {'met' if ok_fc else 'NOT met'} "
      f"({fc/ours:.2f})")
PY
