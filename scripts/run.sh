#!/usr/bin/env bash
# Builds predprey and runs its main job: the desktop program where a display
# exists, in a new folder of its own under the documents folder (never in the
# source tree), otherwise a headless run of the basic experiment whose
# pictures go to ./predprey-output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release > /dev/null
cmake --build --preset release
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build-release/predprey --new-folder "$@"
else
  mkdir -p predprey-output
  cd predprey-output
  ../build-release/predprey --batch . "$@"
  echo "No display: ran the basic experiment headless; pictures and output files are in predprey-output/"
fi
