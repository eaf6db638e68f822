# Sourced by the comparison scripts of this folder: what they all need, from
# a clone of the repository alone on Debian 12.
#
#   bench_packages PKG...   installs the Debian packages that are missing
#   bench_build TARGET...   configures (benchmarks on) and builds the targets
#   bench_tmp               the folder for generated files (made if missing)
#
# Env: BUILD_DIR (default build), BENCH_TMP (default BUILD_DIR/bench-runs:
# data files, pictures and timings, kept between runs).

BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_DIR="$BENCH_ROOT/bench"
PEERS="$BENCH_DIR/peers"
BUILD="${BUILD_DIR:-build}"
case "$BUILD" in /*) ;; *) BUILD="$BENCH_ROOT/$BUILD" ;; esac
TMP="${BENCH_TMP:-$BUILD/bench-runs}"
# Debian's interpreter, where apt puts numpy, pandas, scipy and matplotlib.
PY=/usr/bin/python3

bench_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

bench_build() {
  bash "$BENCH_ROOT/scripts/install-deps.sh"
  if [ -f "$BUILD/build.ninja" ]; then
    cmake -S "$BENCH_ROOT" -B "$BUILD" -DTARVEN_BENCH=ON > /dev/null
  else
    cmake -S "$BENCH_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTARVEN_BENCH=ON > /dev/null
  fi
  cmake --build "$BUILD" --target "$@" > /dev/null
}

bench_tmp() {
  mkdir -p "$TMP"
  echo "$TMP"
}

# The data file of `make_datafile.py` with N rows, made once and kept.
bench_datafile() {
  local rows=$1 data="$TMP/data_$1.txt"
  mkdir -p "$TMP"
  if [ ! -f "$data" ]; then
    echo "writing $data ($rows rows)" >&2
    "$PY" "$PEERS/make_datafile.py" "$rows" "$data.part" && mv "$data.part" "$data"
  fi
  echo "$data"
}
