#!/usr/bin/env bash
# Measures the data file reader's scan beside what a user would otherwise
# run, in one run on the same file (figures swing between runs on a shared
# machine; ratios taken in one run are what to compare):
#   - our scan (bench/DataFileReaderBench, BM_Scan: open, names, ranges, rows)
#   - numpy.loadtxt and pandas.read_csv (bench-peers/read_datafile.py)
#   - a bare mmap + std::from_chars pass (bench-peers/scan_limit_fromchars.cpp)
# Usage: bash bench/compare_reader.sh [ROWS]      (default 1000000)
# Env:   BUILD_DIR (default build), BENCH_TMP (default /tmp/tarven-bench),
#        PEERS (default /work/shared/bench-peers)
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-1000000}
build=${BUILD_DIR:-build}
tmp=${BENCH_TMP:-/tmp/tarven-bench}
peers=${PEERS:-/work/shared/bench-peers}
py=/usr/bin/python3
mkdir -p "$tmp"

# The Python readers need Debian's numpy and pandas (for /usr/bin/python3).
missing=()
for p in python3-numpy python3-pandas; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The benchmarks are off unless asked for (the test preset asks).
grep -q '^TARVEN_BENCH:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEN_BENCH=ON > /dev/null
cmake --build "$build" --target DataFileReaderBench > /dev/null
g++ -O2 -std=c++17 -o "$tmp/scan_limit_fromchars" "$peers/scan_limit_fromchars.cpp"

data="$tmp/data_${rows}.txt"
if [ ! -f "$data" ]; then
  echo "writing $data ($rows rows)"
  "$py" "$peers/make_datafile.py" "$rows" "$data"
fi
cat "$data" > /dev/null  # into the page cache for everybody

echo "== our scan (median of 5 repetitions)"
TARVEN_DATAFILE="$data" "$build/bench/DataFileReaderBench" --benchmark_filter='BM_Scan$' \
  --benchmark_repetitions=5 --benchmark_format=json > "$tmp/ours.json"
echo "== Python readers"
"$py" "$peers/read_datafile.py" "$data" | tee "$tmp/python.txt"
echo "== bare std::from_chars pass"
"$tmp/scan_limit_fromchars" "$data" | tee "$tmp/fromchars.txt"

"$py" - "$data" "$tmp/ours.json" "$tmp/python.txt" "$tmp/fromchars.txt" <<'PY'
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
