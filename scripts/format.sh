#!/usr/bin/env bash
# Formats the C++ sources with the checked-in .clang-format, or with --check
# lists the files that differ from it and fails (as CI does).
#
#   bash scripts/format.sh [--check]
#
# tests/layers/ is a fixture for the layer check and is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format-14 > /dev/null || bash scripts/install-deps.sh
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^tests/layers/')
if [ "${1:-}" = --check ]; then
  differ=()
  for f in "${files[@]}"; do
    clang-format-14 --dry-run --Werror "$f" > /dev/null 2>&1 || differ+=("$f")
  done
  if [ ${#differ[@]} -gt 0 ]; then
    echo "format: these files differ from .clang-format (bash scripts/format.sh fixes them):"
    printf '  %s\n' "${differ[@]}"
    exit 1
  fi
  echo "format: ${#files[@]} files as .clang-format lays them out"
else
  clang-format-14 -i "${files[@]}"
fi
