#!/usr/bin/env bash
# Builds everything and runs the whole test suite (the `test` preset, in
# build/). With SANITIZE=1, in an AddressSanitizer + UndefinedBehaviorSanitizer
# build of its own (the `sanitize` preset, in build-sanitize/). Arguments go to
# ctest, e.g. `-L unit` or `-R Parser`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
preset=test
[ "${SANITIZE:-0}" = 1 ] && preset=sanitize
cmake --preset "$preset" > /dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" "$@"
