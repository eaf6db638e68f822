#!/usr/bin/env bash
# Builds predprey and runs its main job: the desktop program where a display
# exists, otherwise a headless run of the basic experiment whose pictures go
# to ./predprey-output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEN_BENCH=OFF > /dev/null
cmake --build build --target predprey
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/predprey "$@"
else
  mkdir -p predprey-output
  cd predprey-output
  ../build/predprey --batch . "$@"
  echo "No display: ran the basic experiment headless; pictures and output files are in predprey-output/"
fi
