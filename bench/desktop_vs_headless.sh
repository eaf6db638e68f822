#!/usr/bin/env bash
# The same scripted session on the real windows (Xvfb with openbox) and
# headless, timed alternately in one hyperfine run: the basic experiment to
# 650 with both graphs drawn, then additional time (20,000 days by default:
# 160,000 more events, past the graphs' time ranges), its report, Quit.
#
#   bash bench/desktop_vs_headless.sh            # BUILD_DIR=build, XVFB_DISPLAY=:60
#   DAYS=1000000 RUNS=2 bash bench/desktop_vs_headless.sh
#
# Prints hyperfine's table and the desktop/headless ratio of the means.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${BUILD_DIR:-build}")
display=${XVFB_DISPLAY:-:60}
days=${DAYS:-20000}
runs=${RUNS:-8}
exe="$build/predprey"
[ -x "$exe" ] || { echo "build predprey first (cmake --build $build --target predprey)" >&2; exit 1; }
command -v hyperfine > /dev/null || { echo "hyperfine is needed" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo -display "$display" > /dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display openbox > /dev/null 2>&1 &
pids+=($!)
sleep 0.5

printf 'continue auto\nmenu 1\nok\nok\nok\nmenu 1\nmenu 2\nmenu 5\ninput %s\nmenu 2\nmenu 6\n' \
  "$days" > "$work/session.txt"
cd "$work"
export DISPLAY=$display QT_QPA_PLATFORM=xcb HOME=$work XDG_CONFIG_HOME=$work XDG_RUNTIME_DIR=$work
hyperfine -N --warmup 1 -r "$runs" --export-json times.json \
  -n headless "$exe --headless --script session.txt" \
  -n desktop "$exe --script session.txt"
python3 - <<'EOF'
import json
r = {x["command"]: x for x in json.load(open("times.json"))["results"]}
h, d = r["headless"], r["desktop"]
print(f"desktop / headless: {d['mean'] / h['mean']:.2f} (wall), "
      f"{(d['user'] + d['system']) / (h['user'] + h['system']):.2f} (CPU)")
EOF
