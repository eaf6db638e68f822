#!/usr/bin/env bash
# What a `predprey --batch` run costs beyond the start of its libraries: the
# run beside the floors of its start, interleaved round by round
# (bench/interleave.py), CPU time first:
#   nothing      a C++ program that links only the C++ library
#   qtcore       one that links and uses QtCore
#   qtgui        one that links QtGui and makes an image, no GUI application
#   qtwidgets    one that maps every Qt library the program links, unused
#   version      the program itself, `predprey --version` (its earliest exit)
#   qtgui_text   an offscreen GUI application (platform plugin, font
#                database) drawing one text and writing a PNG and a BMP
# The floors are in peers/floors/, built here with g++ and pkg-config.
#
# Usage: bash bench/batch_floors.sh        Env: BUILD_DIR, BENCH_TMP, ROUNDS (default 9)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_build predprey
tmp=$(bench_tmp)
floors="$tmp/floors"
mkdir -p "$floors" "$tmp/pics" "$tmp/floor-pics"
cxx="g++ -O2 -std=c++17 -fPIC"
$cxx -o "$floors/nothing" "$PEERS/floors/nothing.cpp"
for f in qtcore:Qt6Core qtgui:Qt6Gui qtgui_text:Qt6Gui "qtwidgets:Qt6Widgets Qt6PrintSupport"; do
  # shellcheck disable=SC2046,SC2086
  $cxx -o "$floors/${f%%:*}" "$PEERS/floors/${f%%:*}.cpp" $(pkg-config --cflags --libs ${f#*:})
done
cd "$tmp"
"$PY" "$BENCH_DIR/interleave.py" --rounds "${ROUNDS:-9}" --warmup 1 --json "$tmp/floors.json" \
  "batch=$BUILD/predprey --batch $tmp/pics" \
  "nothing=$floors/nothing" \
  "qtcore=$floors/qtcore" \
  "qtgui=$floors/qtgui" \
  "qtwidgets=$floors/qtwidgets" \
  "version=$BUILD/predprey --version" \
  "qtgui_text=$floors/qtgui_text $tmp/floor-pics"
